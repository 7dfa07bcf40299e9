// What a run's changed request may be: the host takes the method, URL, headers and
// text bodies from it and keeps everything else of its own document. A file to
// upload that the host's document does not already send is refused.
import type { RequestData } from "../core/contract";
import type { ChangedRequest } from "./messages";

type Body = NonNullable<RequestData["body"]>;
type Field = Record<string, unknown>;

const fieldsOf = (body: Body | undefined): Field[] => (Array.isArray(body?.formdata) ? (body.formdata as Field[]) : []);
const isFile = (field: Field) => field.kind === "file";
const sameFile = (a: Field, b: Field) =>
  a.key === b.key && (a.enabled !== false) === (b.enabled !== false) && JSON.stringify(a.files ?? []) === JSON.stringify(b.files ?? []);

// The form fields with the host's own file fields in place of those the run gave;
// null when one of them is not the host's.
function formFields(original: Body | undefined, changed: Field[]): Field[] | null {
  const own = fieldsOf(original).filter(isFile);
  const fields: Field[] = [];
  for (const field of changed) {
    if (!isFile(field)) {
      fields.push({ ...field, kind: "text", files: [] });
      continue;
    }
    const at = own.findIndex((candidate) => sameFile(candidate, field));
    if (at < 0) return null;
    fields.push(own[at]);
    own.splice(at, 1);
  }
  return fields;
}

function changedBody(original: Body | undefined, changed: NonNullable<ChangedRequest["body"]>): Body | null {
  const body: Body = { mode: "none", ...(original ?? {}) };
  if ((changed.file ?? null) !== ((original?.file as string | null | undefined) ?? null)) return null;
  if (changed.mode === "file" && original?.mode !== "file") return null;
  body.mode = changed.mode;
  if (changed.raw !== undefined) body.raw = changed.raw;
  if (changed.urlencoded !== undefined) body.urlencoded = changed.urlencoded;
  if (changed.formdata !== undefined) {
    const fields = formFields(original, changed.formdata);
    if (!fields) return null;
    body.formdata = fields;
  }
  // Form fields kept from another mode upload nothing until the mode turns to them.
  const uploads = body.mode === "formdata" && fieldsOf(body).some((field) => isFile(field) && field.enabled !== false);
  if (uploads && original?.mode !== "formdata") return null;
  return body;
}

// The request to go on with, or null when the run tried to upload a file of its own.
export function guardedRequest(original: RequestData, changed: ChangedRequest): RequestData | null {
  const next: RequestData = { ...original, method: changed.method, url: changed.url };
  if (changed.headers !== undefined) next.headers = changed.headers;
  if (changed.body !== undefined) {
    const body = changedBody(original.body, changed.body);
    if (!body) return null;
    next.body = body;
  }
  return next;
}
