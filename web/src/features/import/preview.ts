// The browser preview's imports: pasted Postman collections and environments go
// into the preview's workspace; importing a collection again asks for decisions.
import type { DuplicateGroup, ImportReport, MergeDecision, MergePlan, MergePlanItem, RequestData, Variable } from "../../core/contract";
import { previewSlot, type PreviewData, type PreviewItem } from "../../preview/data";
import type { PreviewModule } from "../../preview/transport";
import { postmanPreview } from "./postman/preview";

type Doc = Record<string, unknown>;
interface Incoming {
  name: string;
  path: string[];
  data: RequestData;
}

interface ImportPreview {
  pending: Map<string, { text: string; source: string }>;
  byPostmanId: Map<string, string>;
}

const emptyReport = (): ImportReport => ({ collections: [], environments: [], skipped: [], unsupported: [], warnings: [], warningsTruncated: 0, documents: 0 });

const isObject = (value: unknown): value is Doc => typeof value === "object" && value !== null && !Array.isArray(value);

function requestsOf(items: unknown, path: string[] = [], out: Incoming[] = []): Incoming[] {
  if (!Array.isArray(items)) return out;
  for (const item of items) {
    if (!isObject(item)) continue;
    const name = String(item.name ?? "Untitled request");
    if (Array.isArray(item.item)) requestsOf(item.item, [...path, name], out);
    else if (item.request !== undefined) {
      const request = isObject(item.request) ? item.request : { url: item.request };
      const url = isObject(request.url) ? String(request.url.raw ?? "") : String(request.url ?? "");
      out.push({ name, path, data: { method: String(request.method ?? "GET").toUpperCase(), url } });
    }
  }
  return out;
}

function storedRequests(data: PreviewData, collectionId: string): PreviewItem[] {
  return [...data.items.values()].filter((item) => item.collectionId === collectionId && item.kind === "request");
}

function addCollection(data: PreviewData, doc: Doc, name: string): { id: string; requests: number } {
  const id = crypto.randomUUID();
  data.collections.set(id, { id, name, sort: data.collections.size, data: {} });
  const requests = requestsOf(doc.item);
  requests.forEach((request, sort) => addRequest(data, id, request, sort));
  return { id, requests: requests.length };
}

function addRequest(data: PreviewData, collectionId: string, request: Incoming, sort: number) {
  const id = crypto.randomUUID();
  data.items.set(id, {
    id, collectionId, parentId: null, kind: "request", name: request.name, sort,
    method: request.data.method, url: request.data.url, auth: null, scripts: null, data: request.data, createdAt: Date.now(),
  });
}

function planFor(data: PreviewData, doc: Doc, key: string, targetId: string, source: string): MergePlan {
  const stored = storedRequests(data, targetId);
  const items: MergePlanItem[] = [];
  const same: string[] = [];
  for (const request of requestsOf(doc.item)) {
    const match = stored.find((item) => item.name === request.name);
    const base = { key: `request:${request.name}`, kind: "request" as const, name: request.name, location: request.path, incoming: request.data };
    if (!match) items.push({ ...base, status: "new", differs: [], reason: "nobase", suggested: "add" });
    else if (match.url !== request.data.url || match.method !== request.data.method)
      items.push({ ...base, status: "changed", differs: ["URL"], reason: "theirs", suggested: "new", existing: { id: match.id, location: [] } });
    else same.push(request.name);
  }
  const target = data.collections.get(targetId)!;
  return { key, kind: "collection", name: target.name, source, target: { id: targetId, name: target.name, location: "" }, sameId: true, items, same, onlyYours: [], variables: [], addedVariables: [] };
}

const filePreview: PreviewModule = ({ data }) => {
  const state = previewSlot<ImportPreview>(data, "import", () => ({ pending: new Map(), byPostmanId: new Map() }));

  const run = (text: string, source: string, decisions: MergeDecision[] | null): { report: ImportReport } | { merge: { token: string; plans: MergePlan[] } } => {
    const report = emptyReport();
    let doc: unknown;
    try {
      doc = JSON.parse(text);
      report.documents = 1;
    } catch (error) {
      report.skipped.push({ source, reason: `Broken JSON: ${String(error)}` });
      return { report };
    }
    if (isObject(doc) && isObject(doc.info)) {
      const name = String(doc.info.name ?? "Untitled collection");
      const postmanId = typeof doc.info._postman_id === "string" ? doc.info._postman_id : null;
      const target = postmanId ? state.byPostmanId.get(postmanId) : undefined;
      if (target && data.collections.has(target) && postmanId) {
        if (!decisions) {
          const token = crypto.randomUUID();
          state.pending.set(token, { text, source });
          return { merge: { token, plans: [planFor(data, doc, postmanId, target, source)] } };
        }
        const decision = decisions.find((entry) => entry.key === postmanId);
        if (decision && !decision.asCopy) {
          const counts = { added: 0, updated: 0, kept: 0, same: 0, onlyYours: 0 };
          const stored = storedRequests(data, target);
          requestsOf(doc.item).forEach((request, sort) => {
            const key = `request:${request.name}`;
            const match = stored.find((item) => item.name === request.name);
            const choice = decision.choices[key];
            if (!match) {
              if (choice === "skip") {
                counts.kept++;
              } else {
                addRequest(data, target, request, stored.length + sort);
                counts.added++;
              }
            } else if (match.url === request.data.url && match.method === request.data.method) counts.same++;
            else if ((choice ?? "new") === "new") {
              Object.assign(match, { url: request.data.url, method: request.data.method, data: request.data });
              counts.updated++;
            } else counts.kept++;
          });
          const row = data.collections.get(target)!;
          report.collections.push({ id: target, name: row.name, schema: "2.1", folders: 0, requests: counts.added, variables: 0, source, duplicate: false, merge: counts });
          return { report };
        }
      }
      const added = addCollection(data, doc, name);
      if (postmanId) state.byPostmanId.set(postmanId, added.id);
      report.collections.push({ id: added.id, name, schema: "2.1", folders: 0, requests: added.requests, variables: 0, source, duplicate: false, merge: null });
      return { report };
    }
    if (isObject(doc) && Array.isArray(doc.values)) {
      const id = crypto.randomUUID();
      const variables: Variable[] = doc.values.filter(isObject).map((value) => ({ key: String(value.key ?? ""), value: String(value.value ?? ""), enabled: value.enabled !== false }));
      const name = String(doc.name ?? "Untitled environment");
      data.environments.set(id, { id, name, isGlobal: false, sort: data.environments.size, variables });
      report.environments.push({ id, name, variables: variables.length, isGlobal: false, source, merge: null });
      return { report };
    }
    report.skipped.push({ source, reason: "Unrecognized import format" });
    return { report };
  };

  return {
    import_text: ({ text }) => run(text, "Pasted text", null),
    import_paths: ({ paths }) => {
      const report = emptyReport();
      for (const path of paths) report.skipped.push({ source: path.split(/[\\/]/).pop() ?? path, reason: "The browser preview reads no files: paste the JSON instead" });
      return { report };
    },
    import_apply: ({ token, decisions }) => {
      const pending = state.pending.get(token);
      if (!pending) throw "This import is no longer waiting: start it again.";
      state.pending.delete(token);
      const answer = run(pending.text, pending.source, decisions);
      return "report" in answer ? answer.report : emptyReport();
    },
    // Requests of a collection with the same method and URL.
    find_duplicates: ({ collectionId }) => {
      const groups = new Map<string, PreviewItem[]>();
      for (const item of storedRequests(data, collectionId)) {
        const endpoint = `${item.method ?? "GET"} ${item.url ?? ""}`;
        groups.set(endpoint, [...(groups.get(endpoint) ?? []), item]);
      }
      return [...groups]
        .filter(([, members]) => members.length > 1)
        .map(([endpoint, members]): DuplicateGroup => ({
          endpoint,
          members: members.map((item) => ({ id: item.id, name: item.name, location: "", differs: [], copyOf: null })),
        }));
    },
    import_discard: ({ token }) => {
      state.pending.delete(token);
      return null;
    },
  };
};

export const preview: PreviewModule = (ctx) => ({ ...filePreview(ctx), ...postmanPreview(ctx) });
