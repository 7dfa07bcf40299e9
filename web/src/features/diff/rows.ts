// The rows of a listing, cut at the row limit.
import { LIMITS, type Row } from "./types";

export class RowList {
  readonly rows: Row[] = [];
  cut = false;
  // Rows other than "same", counted before cutting.
  changed = 0;

  add(kind: Row["kind"], text: string) {
    if (kind !== "same") this.changed += 1;
    if (this.rows.length < LIMITS.rows) this.rows.push({ kind, text });
    else this.cut = true;
  }

  addAll(kind: Row["kind"], texts: readonly string[]) {
    for (const text of texts) this.add(kind, text);
  }
}
