// Messages of the JSONPath filter worker.
export interface FilterRequest {
  id: number;
  key: string;
  text: string;
  query: string;
}

export type FilterAnswer =
  | { id: number; ok: true; count: number; text: string }
  | { id: number; ok: false; error: "path"; pos: number }
  | { id: number; ok: false; error: "json" }
  | { id: number; ok: false; error: "other"; message: string };
