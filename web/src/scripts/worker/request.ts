// pm.request over the request document, and the document with a script's changes.
import type { KeyValue, RequestData } from "../../core/contract";
import { PropertyList, type Property } from "./propertyList";
import { Url } from "./url";

interface FormField {
  key: string;
  value: string;
  kind?: string;
  enabled?: boolean;
  [field: string]: unknown;
}

function rowsOf(rows: KeyValue[] | undefined): Property[] {
  return (rows ?? []).map((row) => ({ key: row.key, value: row.value, ...(row.enabled === false ? { disabled: true } : {}), ...(row.description ? { description: row.description } : {}) }));
}

function rowsFrom(list: PropertyList): KeyValue[] {
  return list.members.map((member) => ({
    key: member.key,
    value: member.value ?? "",
    enabled: !member.disabled,
    ...(typeof member.description === "string" && member.description ? { description: member.description } : {}),
  }));
}

export class ScriptRequestBody {
  mode: string | undefined;
  raw: string;
  urlencoded: PropertyList;
  formdata: PropertyList;
  private readonly initialMode: string | undefined;
  private readonly initialRaw: string;

  constructor(body: RequestData["body"]) {
    this.mode = body?.mode === "none" ? undefined : body?.mode;
    this.raw = typeof body?.raw === "string" ? body.raw : "";
    this.urlencoded = new PropertyList("field", rowsOf(body?.urlencoded as KeyValue[] | undefined));
    const fields = ((body?.formdata as FormField[] | undefined) ?? []).filter((field) => field.kind !== "file");
    this.formdata = new PropertyList("field", rowsOf(fields as KeyValue[]));
    this.initialMode = this.mode;
    this.initialRaw = this.raw;
  }

  update(given: unknown): void {
    if (typeof given === "string") {
      this.mode = "raw";
      this.raw = given;
      return;
    }
    const body = (given ?? {}) as Record<string, unknown>;
    if (typeof body.mode === "string") this.mode = body.mode;
    if (typeof body.raw === "string") this.raw = body.raw;
    if (Array.isArray(body.urlencoded)) this.urlencoded = Object.assign(new PropertyList("field", body.urlencoded), { changed: true });
    if (Array.isArray(body.formdata)) this.formdata = Object.assign(new PropertyList("field", body.formdata), { changed: true });
  }

  isEmpty(): boolean {
    if (this.mode === "raw") return this.raw === "";
    if (this.mode === "urlencoded") return this.urlencoded.count() === 0;
    if (this.mode === "formdata") return this.formdata.count() === 0;
    return !this.mode;
  }

  toString(): string {
    if (this.mode === "raw") return this.raw;
    if (this.mode === "urlencoded") return this.urlencoded.toString();
    return "";
  }

  // The body document with this body's changes laid over the original.
  applyTo(body: RequestData["body"]): RequestData["body"] {
    const next = { mode: "none", ...(body ?? {}) } as NonNullable<RequestData["body"]>;
    if (this.mode !== this.initialMode) next.mode = this.mode ?? "none";
    if (this.raw !== this.initialRaw) next.raw = this.raw;
    if (this.urlencoded.changed) next.urlencoded = rowsFrom(this.urlencoded);
    if (this.formdata.changed) {
      const files = ((body?.formdata as FormField[] | undefined) ?? []).filter((field) => field.kind === "file");
      const texts = rowsFrom(this.formdata).map((row) => ({ ...row, kind: "text" }));
      next.formdata = [...texts, ...files];
    }
    return next;
  }
}

export class ScriptRequest {
  private methodText: string;
  private urlObject: Url;
  readonly headers: PropertyList;
  readonly body: ScriptRequestBody;
  // Out of the scripts' reach: a script changes the request only through the members above.
  readonly #document: RequestData;

  constructor(
    document: RequestData,
    readonly name: string,
    readonly id: string,
  ) {
    this.#document = document;
    this.methodText = String(document.method || "GET").toUpperCase();
    this.urlObject = new Url(String(document.url ?? ""));
    this.headers = new PropertyList("header", rowsOf(document.headers));
    this.body = new ScriptRequestBody(document.body);
  }

  get method(): string {
    return this.methodText;
  }
  set method(value: string) {
    this.methodText = String(value).toUpperCase();
  }
  get url(): Url {
    return this.urlObject;
  }
  set url(value: unknown) {
    this.urlObject.update(value instanceof Url ? value.toString() : value);
  }

  addHeader(header: unknown): void {
    this.headers.add(header);
  }
  removeHeader(header: unknown): void {
    this.headers.remove(header);
  }
  upsertHeader(header: unknown): void {
    this.headers.upsert(header);
  }
  addQueryParams(params: unknown): void {
    this.urlObject.addQueryParams(params);
  }
  removeQueryParams(params: unknown): void {
    this.urlObject.removeQueryParams(params);
  }

  toJSON(): Record<string, unknown> {
    return {
      method: this.methodText,
      url: this.urlObject.toString(),
      header: this.headers.toJSON(),
      body: { mode: this.body.mode, raw: this.body.raw },
    };
  }

  // The legacy `request` global.
  legacy(): Record<string, unknown> {
    return { url: this.urlObject.toString(), method: this.methodText, headers: this.headers.toObject(), data: this.body.toString(), name: this.name };
  }

  changedDocument(): RequestData {
    const next: RequestData = { ...this.#document };
    const originalMethod = String(this.#document.method || "GET").toUpperCase();
    if (this.methodText !== originalMethod) next.method = this.methodText;
    if (this.urlObject.isChanged()) next.url = this.urlObject.toString();
    if (this.headers.changed) next.headers = rowsFrom(this.headers);
    next.body = this.body.applyTo(this.#document.body);
    if (!this.#document.body && next.body?.mode === "none" && Object.keys(next.body).length === 1) delete next.body;
    return next;
  }
}
