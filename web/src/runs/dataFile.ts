// Data files of a run: a JSON list of objects, or CSV with a header record.

export interface DataFile {
  name: string;
  rows: Record<string, unknown>[];
  columns: string[];
}

export class DataFileError extends Error {}

const withoutBom = (text: string) => (text.charCodeAt(0) === 0xfeff ? text.slice(1) : text);

const looksLikeJson = (name: string, text: string) => /\.json$/i.test(name) || /^\s*[[{]/.test(text);

function columnsOf(rows: Record<string, unknown>[]): string[] {
  const seen = new Set<string>();
  for (const row of rows) for (const key of Object.keys(row)) seen.add(key);
  return [...seen];
}

function jsonRows(text: string): Record<string, unknown>[] {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch (error) {
    throw new DataFileError(`invalid JSON: ${(error as Error).message}`);
  }
  const list = Array.isArray(value) ? value : [value];
  if (list.some((row) => row === null || typeof row !== "object" || Array.isArray(row))) throw new DataFileError("expected an array of objects");
  return list as Record<string, unknown>[];
}

function jsonData(text: string): { rows: Record<string, unknown>[]; columns: string[] } {
  const rows = jsonRows(text);
  return { rows, columns: columnsOf(rows) };
}

// Records of fields: quotes open only at a field's start, "" inside quotes is one quote,
// and LF, CR or CRLF end a record.
export function csvRecords(text: string): string[][] {
  const records: string[][] = [];
  let record: string[] = [];
  let field = "";
  let started = false;
  let quoted = false;
  const endField = () => {
    record.push(field);
    field = "";
    started = false;
  };
  const endRecord = () => {
    endField();
    records.push(record);
    record = [];
  };
  for (let at = 0; at < text.length; at++) {
    const char = text[at];
    if (quoted) {
      if (char !== '"') field += char;
      else if (text[at + 1] === '"') {
        field += '"';
        at++;
      } else quoted = false;
      continue;
    }
    if (char === '"' && !started) {
      quoted = true;
      started = true;
    } else if (char === ",") endField();
    else if (char === "\n") endRecord();
    else if (char === "\r") {
      if (text[at + 1] === "\n") at++;
      endRecord();
    } else {
      field += char;
      started = true;
    }
  }
  if (started || field !== "" || record.length > 0) endRecord();
  return records;
}

function csvRows(text: string): { rows: Record<string, unknown>[]; columns: string[] } {
  const records = csvRecords(text).filter((fields) => fields.some((field) => field !== ""));
  if (records.length === 0) return { rows: [], columns: [] };
  const header = records[0].map((name) => name.trim());
  const rows = records.slice(1).map((fields) => {
    const row: Record<string, unknown> = {};
    header.forEach((name, index) => (row[name] = fields[index] ?? ""));
    return row;
  });
  return { rows, columns: [...new Set(header)] };
}

export function parseDataFile(name: string, text: string): DataFile {
  const body = withoutBom(text);
  const { rows, columns } = looksLikeJson(name, body) ? jsonData(body) : csvRows(body);
  if (rows.length === 0) throw new DataFileError("there are no rows in it");
  return { name, rows, columns };
}

// Iteration n takes row n; past the end the last row again; none without rows.
export function rowOf(data: DataFile | null, iteration: number): Record<string, unknown> {
  if (!data || data.rows.length === 0) return {};
  return data.rows[Math.min(iteration, data.rows.length - 1)];
}

// The row's values as variables: texts as they are, objects as JSON, nothing as empty.
export function rowVariables(row: Record<string, unknown>): Record<string, string> {
  const variables: Record<string, string> = {};
  for (const [key, value] of Object.entries(row)) {
    if (typeof value === "string") variables[key] = value;
    else if (value === undefined || value === null) variables[key] = "";
    else if (typeof value === "object") variables[key] = JSON.stringify(value);
    else variables[key] = String(value);
  }
  return variables;
}
