// Fetched bodies of the view, at most 12, keyed by execId and form; dropping
// an image's entry releases its object address.
import { coreApi } from "../../../core/current";
import { errorText } from "../../../core/errors";
import type { ResponseMeta } from "../../../core/contract";
import { defineStore } from "../../../stores/store";
import { createBodyDecoder, type BodyDecoder } from "./decoder";

export type BodyForm = "pretty" | "raw";

export type BodyEntry =
  | { state: "loading" }
  | { state: "text"; text: string; truncated: boolean; rowStarts: Uint32Array }
  | { state: "image"; url: string }
  | { state: "binary" }
  | { state: "error"; error: string };

const capacity = 12;

export const bodyKey = (execId: string, form: BodyForm) => `${execId}|${form}`;

interface BodyCacheState {
  entries: Map<string, BodyEntry>;
  put(key: string, entry: BodyEntry): void;
  // Made on first use: the page needs no worker until a body is shown.
  decoder(): BodyDecoder;
}

function releaseEntry(entry: BodyEntry | undefined): void {
  if (entry?.state === "image") URL.revokeObjectURL(entry.url);
}

export const useBodyCache = defineStore<BodyCacheState>((set, get) => {
  let decoder: BodyDecoder | null = null;
  return {
    entries: new Map(),
    decoder: () => (decoder ??= createBodyDecoder()),
    put(key, entry) {
      const entries = new Map(get().entries);
      const replaced = entries.get(key);
      if (replaced !== entry) releaseEntry(replaced);
      entries.delete(key);
      entries.set(key, entry);
      while (entries.size > capacity) {
        const oldest = entries.keys().next().value as string;
        releaseEntry(entries.get(oldest));
        entries.delete(oldest);
      }
      set({ entries });
    },
  };
});

const imageType = (contentType: string) => contentType.split(";")[0].trim() || "image/png";

async function fetchEntry(meta: ResponseMeta, form: BodyForm): Promise<BodyEntry> {
  if (meta.bodyKind === "empty" || meta.savedTo) return { state: "text", text: "", truncated: false, rowStarts: new Uint32Array([0]) };
  if (meta.bodyKind === "binary") return { state: "binary" };
  const bytes = await coreApi().responseBody(meta.execId, meta.historyId, form === "pretty");
  if (meta.bodyKind === "image") return { state: "image", url: URL.createObjectURL(new Blob([bytes], { type: imageType(meta.contentType) })) };
  return { state: "text", ...(await useBodyCache.getState().decoder().decode(bytes, meta.charset)) };
}

// Asks the core once per execId and form.
export function loadBody(meta: ResponseMeta, form: BodyForm): void {
  const key = bodyKey(meta.execId, form);
  const cache = useBodyCache.getState();
  if (cache.entries.has(key)) return;
  cache.put(key, { state: "loading" });
  fetchEntry(meta, form).then(
    (entry) => useBodyCache.getState().put(key, entry),
    (error: unknown) => useBodyCache.getState().put(key, { state: "error", error: errorText(error) }),
  );
}
