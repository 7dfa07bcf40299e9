// Variable scopes over rows (environment, collection, globals) and the combined view.
import type { Variable } from "../../core/contract";
import type { Recorder } from "./recorder";

export function variableText(value: unknown): string {
  if (typeof value === "string") return value;
  if (value === undefined) return "";
  if (value !== null && typeof value === "object") return JSON.stringify(value);
  return String(value);
}

function effectiveRow(rows: Variable[], key: string): Variable | undefined {
  let last: Variable | undefined;
  let lastEnabled: Variable | undefined;
  for (const row of rows) {
    if (row.key !== key) continue;
    last = row;
    if (row.enabled) lastEnabled = row;
  }
  return lastEnabled ?? last;
}

const dynamicValues: Record<string, () => string> = {
  $guid: () => crypto.randomUUID(),
  $randomUUID: () => crypto.randomUUID(),
  $timestamp: () => String(Math.floor(Date.now() / 1000)),
  $isoTimestamp: () => new Date().toISOString(),
  $randomInt: () => String(Math.floor(Math.random() * 1001)),
  $randomBoolean: () => String(Math.random() < 0.5),
  $randomAlphaNumeric: () => "abcdefghijklmnopqrstuvwxyz0123456789"[Math.floor(Math.random() * 36)],
  $randomHexColor: () => "#" + Math.floor(Math.random() * 0x1000000).toString(16).padStart(6, "0"),
  $randomEmail: () => `user${Math.floor(Math.random() * 100000)}@example.com`,
};

const reference = /\{\{([^{}]+)\}\}/g;

export function replaceIn(text: unknown, lookup: (name: string) => string | undefined): string {
  let current = variableText(text);
  for (let pass = 0; pass < 20 && current.includes("{{"); pass++) {
    const next = current.replace(reference, (whole, name: string) => {
      const dynamic = dynamicValues[name];
      if (dynamic) return dynamic();
      return lookup(name) ?? whole;
    });
    if (next === current) break;
    current = next;
  }
  return current;
}

export type Detached = { code: "noEnvironment" | "noCollection"; recorder: Recorder };

export class VariableScope {
  rows: Variable[];

  constructor(
    rows: Variable[] | null,
    readonly name: string,
    private readonly detached?: Detached,
  ) {
    this.rows = rows ? rows.map((row) => ({ ...row })) : [];
  }

  get(key: string): string | undefined {
    const row = effectiveRow(this.rows, key);
    return row && row.enabled ? row.value : undefined;
  }

  has(key: string): boolean {
    return this.get(key) !== undefined;
  }

  set(key: string, value: unknown): void {
    const text = variableText(value);
    if (this.detached) this.detached.recorder.notice(this.detached.code, String(key));
    const row = effectiveRow(this.rows, key);
    if (row) {
      row.value = text;
      row.enabled = true;
    } else {
      this.rows.push({ key: String(key), value: text, enabled: true });
    }
  }

  unset(key: string): void {
    this.rows = this.rows.filter((row) => row.key !== key);
  }

  clear(): void {
    this.rows = [];
  }

  toObject(): Record<string, string> {
    const object: Record<string, string> = {};
    for (const row of this.rows) if (row.enabled) object[row.key] = row.value;
    return object;
  }

  toJSON(): { key: string; value: string }[] {
    return this.rows.filter((row) => row.enabled).map(({ key, value }) => ({ key, value }));
  }

  replaceIn(text: unknown): string {
    return replaceIn(text, (name) => this.get(name));
  }

  // The rows to store, or null for a scope that was not given.
  result(): Variable[] | null {
    return this.detached ? null : this.rows;
  }
}

export class IterationData {
  constructor(private readonly values: Record<string, unknown>) {}
  get(key: string): unknown {
    return this.values[key];
  }
  has(key: string): boolean {
    return Object.prototype.hasOwnProperty.call(this.values, key);
  }
  unset(key: string): void {
    delete this.values[key];
  }
  toObject(): Record<string, unknown> {
    return { ...this.values };
  }
  toJSON(): Record<string, unknown> {
    return this.toObject();
  }
  replaceIn(text: unknown): string {
    return replaceIn(text, (name) => (this.has(name) ? variableText(this.values[name]) : undefined));
  }
}

// pm.variables: local, then iteration data, environment, collection, globals.
export class CombinedVariables {
  constructor(
    readonly local: Record<string, string>,
    private readonly data: IterationData,
    private readonly layers: VariableScope[],
  ) {}

  get(key: string): unknown {
    if (Object.prototype.hasOwnProperty.call(this.local, key)) return this.local[key];
    if (this.data.has(key)) return this.data.get(key);
    for (const layer of this.layers) {
      const value = layer.get(key);
      if (value !== undefined) return value;
    }
    return undefined;
  }

  has(key: string): boolean {
    return this.get(key) !== undefined;
  }

  set(key: string, value: unknown): void {
    this.local[key] = variableText(value);
  }

  unset(key: string): void {
    delete this.local[key];
  }

  clear(): void {
    for (const key of Object.keys(this.local)) delete this.local[key];
  }

  toObject(): Record<string, unknown> {
    const merged: Record<string, unknown> = {};
    for (const layer of [...this.layers].reverse()) Object.assign(merged, layer.toObject());
    return Object.assign(merged, this.data.toObject(), this.local);
  }

  replaceIn(text: unknown): string {
    return replaceIn(text, (name) => {
      const value = this.get(name);
      return value === undefined ? undefined : variableText(value);
    });
  }
}
