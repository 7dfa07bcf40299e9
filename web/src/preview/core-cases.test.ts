// The core's own command cases (tests/commands/cases), run on the preview: the
// preview gives the answers and failure texts the core gives, so the two cannot drift.
import { readdirSync, readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { emptyPreviewData, type PreviewData } from "./data";
import { previewModules } from "./mock";
import { createPreviewTransport } from "./transport";

const casesDir = fileURLToPath(new URL("../../../tests/commands/cases", import.meta.url));

type Step =
  | { kind: "reset"; line: number }
  | { kind: "sql"; line: number; statement: string }
  | { kind: "call"; line: number; command: string; args: Record<string, unknown>; fails: boolean; expected: string };

// The case file's lines, as the core's runner reads them.
function caseSteps(text: string): Step[] {
  const steps: Step[] = [];
  text.split("\n").forEach((raw, index) => {
    const line = index + 1;
    if (raw === "" || raw.startsWith("#")) return;
    if (raw === "reset:") return steps.push({ kind: "reset", line });
    if (raw.startsWith("sql: ")) return steps.push({ kind: "sql", line, statement: raw.slice(5) });
    const space = raw.indexOf(" ");
    const fails = raw.includes(" !> ");
    const arrow = raw.indexOf(fails ? " !> " : " -> ");
    if (space < 0 || arrow < 0) throw new Error(`line ${line}: ${raw}`);
    steps.push({ kind: "call", line, command: raw.slice(0, space), args: JSON.parse(raw.slice(space, arrow)), fails, expected: raw.slice(arrow + 4) });
  });
  return steps;
}

type Row = Record<string, string | number | null>;
const parsed = (text: string | number | null) => (typeof text === "string" ? JSON.parse(text) : {});

// A database row as the preview keeps it.
function plantRow(data: PreviewData, table: string, row: Row) {
  if (table === "collections") {
    data.collections.set(String(row.id), { id: String(row.id), name: String(row.name), sort: Number(row.sort), data: parsed(row.data) });
  } else if (table === "items") {
    const document = parsed(row.data);
    const folder = row.kind === "folder";
    data.items.set(String(row.id), {
      id: String(row.id),
      collectionId: String(row.collection_id),
      parentId: row.parent_id === null ? null : String(row.parent_id),
      kind: folder ? "folder" : "request",
      name: String(row.name),
      sort: Number(row.sort),
      method: folder ? null : String(row.method ?? "GET"),
      url: folder ? null : String(row.url ?? ""),
      auth: folder ? (document.auth ?? null) : null,
      scripts: folder ? (document.scripts ?? null) : null,
      data: document,
      createdAt: Number(row.created_at),
    });
  } else if (table === "environments") {
    const variables = typeof row.variables === "string" ? JSON.parse(row.variables) : [];
    data.environments.set(String(row.id), { id: String(row.id), name: String(row.name), isGlobal: row.is_global === 1, sort: Number(row.sort), variables });
  } else {
    throw new Error(`the preview plants no ${table} rows`);
  }
}

// A row given as the SQL INSERT the core's runner executes.
function plantInsert(data: PreviewData, statement: string) {
  const insert = statement.match(/^INSERT INTO (\w+) \(([^)]*)\) VALUES \((.*)\)$/);
  if (!insert) throw new Error(`only INSERT rows are planted in the preview: ${statement}`);
  const columns = insert[2].split(",").map((column) => column.trim());
  const values = [...insert[3].matchAll(/\s*('(?:[^']|'')*'|NULL|-?\d+(?:\.\d+)?)\s*(?:,|$)/g)].map(([, value]) =>
    value === "NULL" ? null : value.startsWith("'") ? value.slice(1, -1).replaceAll("''", "'") : Number(value),
  );
  if (values.length !== columns.length) throw new Error(`columns and values differ: ${statement}`);
  plantRow(data, insert[1], Object.fromEntries(columns.map((column, at) => [column, values[at]])));
}

const caseFiles = readdirSync(casesDir).filter((name) => name.endsWith(".txt"));

describe("the core's command cases on the preview", () => {
  it("finds the case files", () => expect(caseFiles.length).toBeGreaterThan(0));

  it.each(caseFiles)("%s answers as the core does", async (file) => {
    const steps = caseSteps(readFileSync(`${casesDir}/${file}`, "utf8"));
    let data: PreviewData | null = null;
    let transport: ReturnType<typeof createPreviewTransport> | null = null;
    const drift: string[] = [];
    for (const step of steps) {
      if (step.kind === "reset") {
        data = emptyPreviewData();
        transport = createPreviewTransport(previewModules, data);
        continue;
      }
      if (!data || !transport) throw new Error(`${file}:${step.line}: a case file begins with reset:`);
      if (step.kind === "sql") {
        plantInsert(data, step.statement);
        continue;
      }
      const outcome = await transport.invoke(step.command, step.args).then(
        (value) => ({ ok: true, text: JSON.stringify(value ?? null) }),
        (error: unknown) => ({ ok: false, text: error instanceof Error ? `${error.message}` : String(error) }),
      );
      const same = step.fails ? !outcome.ok && outcome.text === step.expected : outcome.ok && sameJson(outcome.text, step.expected);
      if (!same) drift.push(`${file}:${step.line} ${step.command}: core ${step.fails ? "!>" : "->"} ${step.expected}\n  preview ${outcome.ok ? "->" : "!>"} ${outcome.text}`);
    }
    expect(drift).toEqual([]);
  });
});

// The same JSON value; the order of an object's keys does not matter.
function sameJson(left: string, right: string): boolean {
  const sorted = (value: unknown): unknown =>
    Array.isArray(value)
      ? value.map(sorted)
      : value && typeof value === "object"
        ? Object.fromEntries(Object.keys(value).sort().map((key) => [key, sorted((value as Record<string, unknown>)[key])]))
        : value;
  return JSON.stringify(sorted(JSON.parse(left))) === JSON.stringify(sorted(JSON.parse(right)));
}
