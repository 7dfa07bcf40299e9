// The kept description of an OpenAPI document and the schema worker's messages.
export type Schema = Record<string, unknown> | boolean;

export interface Operation {
  method: string;
  path: string;
  // Status key ("200", "2XX", "default") to media type to schema.
  responses: Record<string, Record<string, Schema>>;
}

export interface Description {
  openapi: string;
  components: { schemas?: Record<string, Schema> };
  operations: Operation[];
}

export interface FoundOperation {
  collectionId: string;
  op: Operation;
  schemas: Description;
}

export interface CheckRequest {
  id: number;
  key: string;
  document: Record<string, unknown>;
  modern: boolean;
  text: string;
}

export interface SchemaError {
  path: string;
  keyword: string;
  params: Record<string, unknown>;
  message: string;
}

export type CheckAnswer = { id: number; errors: SchemaError[] } | { id: number; notJson: true } | { id: number; failure: string };
