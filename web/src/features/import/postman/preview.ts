// The browser preview's Postman account: three sample workspaces for a key of
// Postman's form, and downloads of 450 ms a pick that a cancel stops. A test
// may seed the key-value entry "preview.postman.hold" to hold every download
// until it is cancelled.
import type { ImportReport, PostmanAccount, PostmanPick } from "../../../core/contract";
import { previewSlot, type PreviewData } from "../../../preview/data";
import type { PreviewContext, PreviewHandlers } from "../../../preview/transport";

const refused = "Postman did not accept the API key. Check it, or create a new one in Postman: Settings → API keys.";
const cancelledText = "The import was cancelled.";
const pickMs = 450;

interface Downloads {
  cancel: (() => void) | null;
}

function sampleAccount(data: PreviewData): PostmanAccount {
  const stored = new Set([...data.collections.values()].map((row) => row.name));
  const item = (uid: string, name: string) => ({ uid, name, imported: stored.has(name) });
  return {
    user: "Alex Morgan",
    workspaces: [
      {
        id: "ws-personal",
        name: "My Workspace",
        kind: "personal",
        collections: [item("c-acme", "Acme Store API"), item("c-sandbox", "Sandbox")],
        environments: [item("e-dev", "Development"), item("e-prod", "Production")],
        globals: 3,
      },
      { id: "ws-team", name: "Payments team", kind: "team", collections: [item("c-payments", "Payments API")], environments: [], globals: 0 },
      { id: "ws-public", name: "Public APIs", kind: "public", collections: [], environments: [], globals: 0 },
    ],
  };
}

// Waits out one pick's download; false when a cancel came first.
function download(ctx: PreviewContext, state: Downloads): Promise<boolean> {
  const hold = ctx.data.kv.has("preview.postman.hold");
  return new Promise((resolve) => {
    const timer = hold ? null : setTimeout(() => resolve(true), pickMs);
    state.cancel = () => {
      if (timer) clearTimeout(timer);
      resolve(false);
    };
  });
}

function store(data: PreviewData, pick: PostmanPick, report: ImportReport) {
  const name = pick.name.split(" › ").pop() ?? pick.name;
  const id = crypto.randomUUID();
  if (pick.kind === "collection") {
    data.collections.set(id, { id, name, sort: data.collections.size, data: {} });
    report.collections.push({ id, name, schema: "2.1", folders: 0, requests: 0, variables: 0, source: pick.name, duplicate: false, merge: null });
  } else {
    const isGlobal = pick.kind === "globals";
    if (!isGlobal) data.environments.set(id, { id, name, isGlobal, sort: data.environments.size, variables: [] });
    report.environments.push({ id, name, variables: 0, isGlobal, source: pick.name, merge: null });
  }
}

export const postmanPreview = (ctx: PreviewContext): PreviewHandlers => {
  const state = previewSlot<Downloads>(ctx.data, "postman", () => ({ cancel: null }));
  return {
    postman_account: ({ key }) => {
      if (!key.trim().startsWith("PMAK-")) throw refused;
      return sampleAccount(ctx.data);
    },
    postman_import: async ({ picks }) => {
      const report: ImportReport = { collections: [], environments: [], skipped: [], unsupported: [], warnings: [], warningsTruncated: 0, documents: 0 };
      for (const [done, pick] of picks.entries()) {
        ctx.emit("postman-import", { done, total: picks.length, name: pick.name });
        if (!(await download(ctx, state))) throw cancelledText;
        store(ctx.data, pick, report);
      }
      state.cancel = null;
      ctx.emit("postman-import", { done: picks.length, total: picks.length, name: "" });
      return { report };
    },
    postman_import_cancel: () => {
      state.cancel?.();
      return null;
    },
  };
};
