// A request's saved examples: loaded per tab, saved from a response, deleted.
import { useEffect } from "react";
import { coreApi } from "../../core/current";
import { errorText } from "../../core/errors";
import type { ExampleRow, NewExample, RequestData, ResponseMeta } from "../../core/contract";
import { translate } from "../../i18n";
import { responseText } from "../../send/scriptIo";
import { scopeFor } from "../../variables";
import { defineStore } from "../../stores/store";
import { useTabs, type RequestTab, type TabResponse } from "../../stores/tabs";
import { useUi } from "../../stores/ui";
import { hideSecrets, isSecretHeader, secretValues, secretsIn, type SecretValue } from "../../stores/vault";

interface Loaded {
  // What the list was loaded for: the request, its example count and the revision.
  key: string;
  list: ExampleRow[];
}

interface ExamplesState {
  byTab: Record<string, Loaded>;
  load(tab: RequestTab): Promise<void>;
}

export const exampleCount = (tab: RequestTab): number => tab.draft.examples ?? 0;

export const examplesKey = (tab: RequestTab): string | null =>
  tab.itemId !== null && exampleCount(tab) > 0 ? `${tab.itemId}|${exampleCount(tab)}|${tab.exampleRevision ?? 0}` : null;

export const useExamples = defineStore<ExamplesState>((set, get) => ({
  byTab: {},
  // A failure gives an empty list.
  async load(tab) {
    const key = examplesKey(tab);
    if (key === null || tab.itemId === null) return;
    set({ byTab: { ...get().byTab, [tab.id]: { key, list: get().byTab[tab.id]?.list ?? [] } } });
    const list = await coreApi()
      .requestExamples(tab.itemId)
      .catch(() => [] as ExampleRow[]);
    if (get().byTab[tab.id]?.key === key) set({ byTab: { ...get().byTab, [tab.id]: { key, list } } });
  },
}));

// The examples of a tab, loaded when its request, count or revision changes.
export function useTabExamples(tab: RequestTab): ExampleRow[] {
  const key = examplesKey(tab);
  const loaded = useExamples((s) => s.byTab[tab.id]);
  useEffect(() => {
    if (key !== null && useExamples.getState().byTab[tab.id]?.key !== key) void useExamples.getState().load(tab);
  }, [key, tab]);
  return key !== null && loaded?.key === key ? loaded.list : [];
}

export const exampleLabel = (example: ExampleRow): string => (example.code === null ? example.name : `${example.code} · ${example.name}`);

const requestTab = (tabId: string): RequestTab | undefined => {
  const tab = useTabs.getState().tabs.find((entry) => entry.id === tabId);
  return tab?.kind === "request" ? tab : undefined;
};

// Both the draft and the saved copy carry the request's example count.
function setCount(tab: RequestTab, count: number) {
  const withCount = (data: unknown) => ({ ...(data as RequestData), examples: count });
  useTabs.getState().patch(tab.id, { draft: withCount(tab.draft), saved: withCount(tab.saved) });
}

const languageOf = (bodyKind: string): string => (["json", "xml", "html"].includes(bodyKind) ? bodyKind : "text");

async function askSecrets(found: SecretValue[]): Promise<"cancel" | "keep" | "hide"> {
  if (found.length === 0) return "keep";
  const names = found.map((secret) => `{{${secret.name}}}`).join(", ");
  const answer = await useUi.getState().confirmWith({
    title: translate("The response holds values of secrets"),
    message: translate("{names}: examples go into exports and, for a collection kept in a folder, into git. Put the variables in place of the values?", { names }),
    buttons: [
      { label: translate("Cancel"), value: "cancel" },
      { label: translate("Save as it is"), value: "keep" },
      { label: translate("Put the variables"), value: "hide", kind: "primary" },
    ],
  });
  return answer === "hide" ? "hide" : answer === "keep" ? "keep" : "cancel";
}

// The example as the core keeps it, without secret headers, secrets hidden when asked.
async function exampleOf(tab: RequestTab, meta: ResponseMeta, name: string): Promise<{ example: NewExample; dropped: string[] } | null> {
  const body = await responseText(meta);
  const dropped: string[] = [];
  const headers: [string, string][] = [];
  for (const [key, value] of meta.headers) {
    if (!isSecretHeader(key)) headers.push([key, value]);
    else if (!dropped.some((seen) => seen.toLowerCase() === key.trim().toLowerCase())) dropped.push(key);
  }
  const secrets = secretValues(scopeFor(tab.collectionId));
  const found = secretsIn([body, ...headers.map(([, value]) => value)], secrets);
  const choice = await askSecrets(found);
  if (choice === "cancel") return null;
  const hide = (text: string) => (choice === "hide" ? hideSecrets(text, found) : text);
  const example: NewExample = {
    name,
    code: meta.status,
    status: meta.statusText,
    headers: headers.map(([key, value]) => [key, hide(value)]),
    body: hide(body),
    language: languageOf(meta.bodyKind),
    request: tab.draft,
  };
  return { example, dropped };
}

export async function saveAsExample(tabId: string): Promise<void> {
  const tab = requestTab(tabId);
  const response = useTabs.getState().responses[tabId] as TabResponse | undefined;
  if (!tab || response?.status !== "done") return;
  if (tab.itemId === null) {
    useUi.getState().toast(translate("Save the request first: an example belongs to a saved request."), "error");
    return;
  }
  const { meta } = response;
  const proposed = `${meta.status} ${meta.statusText}`.trim();
  const name = (await useUi.getState().promptFor({ title: translate("Save as an example"), label: translate("Name"), value: proposed, okLabel: translate("Save") }))?.trim();
  if (!name) return;
  try {
    const made = await exampleOf(tab, meta, name);
    if (!made) return;
    const list = await coreApi().saveResponseExample(tab.itemId, made.example);
    const current = requestTab(tabId);
    if (current) setCount(current, list.length);
    if (made.dropped.length === 0) useUi.getState().toast(translate("Saved as an example: “{name}”", { name }), "success");
    else useUi.getState().toast(translate("Saved as an example: “{name}”, without {headers}", { name, headers: made.dropped.join(", ") }), "success", 6000);
  } catch (error) {
    useUi.getState().toast(translate("Cannot save the example: {error}", { error: errorText(error) }), "error");
  }
}

export async function deleteExample(tabId: string, example: ExampleRow): Promise<void> {
  const tab = requestTab(tabId);
  if (!tab || example.id === null) return;
  const answer = await useUi.getState().confirmWith({
    title: translate("Delete the example “{name}”?", { name: example.name }),
    message: translate("This cannot be undone."),
    buttons: [
      { label: translate("Cancel"), value: "cancel" },
      { label: translate("Delete"), value: "delete", kind: "danger" },
    ],
  });
  if (answer !== "delete") return;
  try {
    await coreApi().deleteResponseExample(example.id);
    const current = requestTab(tabId);
    if (!current) return;
    setCount(current, Math.max(0, exampleCount(current) - 1));
    useTabs.getState().patch(tabId, { example: null });
  } catch (error) {
    useUi.getState().toast(translate("Cannot delete: {error}", { error: errorText(error) }), "error");
  }
}

// Covers the response while the tab shows one of its examples.
export function useShowsExample(tab: RequestTab): boolean {
  const examples = useTabExamples(tab);
  return tab.example != null && examples[tab.example] !== undefined;
}
