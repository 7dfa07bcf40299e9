// The browser-preview chunk: loaded only outside the desktop shell. Each feature
// adds its handlers in its own `preview.ts`, exporting `preview`.
import { createApi, type CoreApi } from "../core/api";
import { appPreview } from "./app";
import { emptyPreviewData } from "./data";
import { plantSampleWorkspace } from "./sample";
import { createPreviewTransport, type CallLog, type PreviewModule } from "./transport";
import { kvPreview, workspacePreview } from "./workspace";

const featurePreviews = Object.values(
  import.meta.glob<PreviewModule>("../features/*/preview.ts", { eager: true, import: "preview" }),
);

export const previewModules: PreviewModule[] = [appPreview, workspacePreview, kvPreview, ...featurePreviews];

export function createMockApi({ sample = true, log = [] as CallLog } = {}): CoreApi {
  return createPreview({ sample, log }).api;
}

// The preview with its test hooks: the call log, the native menu's events, the
// stored key-value texts, and key-value texts a test gives before the page starts.
export function createPreview({ sample = true, log = [] as CallLog, seed = {} as Record<string, string> } = {}) {
  const data = emptyPreviewData();
  if (sample) plantSampleWorkspace(data);
  for (const [key, value] of Object.entries(seed)) data.kv.set(key, value);
  const transport = createPreviewTransport(previewModules, data, log);
  return {
    api: createApi(transport),
    calls: log,
    menu: (id: string) => transport.emit("menu", id),
    emit: transport.emit,
    kv: (key: string) => data.kv.get(key) ?? null,
  };
}

// The linked-folder test hook; with no linked folder there is nothing to change.
export async function folderChanges(_api: CoreApi, _id?: string): Promise<string> {
  return "Keep a collection or an environment in a folder first";
}
