// `useCompare`: the comparison each request tab shows, and the places and headers
// left out per collection, kept in kv "compare.ignore".
import { coreApi } from "../../core/current";
import { errorText } from "../../core/errors";
import type { ExampleRow, HistoryDetail, ResponseMeta } from "../../core/contract";
import { translate } from "../../i18n";
import { responseText } from "../../send/scriptIo";
import { defineStore } from "../../stores/store";
import { useUi } from "../../stores/ui";
import { exampleOther, historyOther, type CompareSource, type NoBody, type OtherResponse } from "./compared";
import { cancelEnvironmentSend, sendFailure, sendInEnvironment } from "./environmentSend";
import { parseRule } from "./rules";
import type { RequestTab } from "../../stores/tabs";

export const defaultIgnoredHeaders = ["date", "age", "expires", "set-cookie", "x-request-id", "x-correlation-id", "x-trace-id", "traceparent", "server-timing", "x-response-time", "x-runtime"];

export interface CompareRules {
  body: string[];
  headers: string[];
}

export type ResponseComparison = { source: CompareSource; state: "loading"; execId?: string } | { source: CompareSource; state: "ready"; other: OtherResponse } | { source: CompareSource; state: "error"; error: string };

interface CompareState {
  byTab: Record<string, ResponseComparison>;
  rules: Record<string, CompareRules>;
  rulesLoaded: boolean;
  loadRules(): Promise<void>;
  compareWithHistory(tabId: string, historyId: number, at: number): Promise<void>;
  compareWithExample(tabId: string, example: ExampleRow): void;
  compareInEnvironment(tab: RequestTab, envId: string | null, name: string): Promise<void>;
  stopComparing(tabId: string): void;
  ignoreBodyPlace(collectionId: string | null, rule: string): boolean;
  compareBodyPlace(collectionId: string | null, rule: string): void;
  ignoreHeader(collectionId: string | null, name: string): void;
  compareHeader(collectionId: string | null, name: string): void;
}

export const RULES_KEY = "compare.ignore";
const rulesKey = (collectionId: string | null) => collectionId ?? "";

const defaultRules: CompareRules = { body: [], headers: defaultIgnoredHeaders };

export function rulesOf(rules: Record<string, CompareRules>, collectionId: string | null): CompareRules {
  return rules[rulesKey(collectionId)] ?? defaultRules;
}

function readRules(text: string | null): Record<string, CompareRules> {
  try {
    const value = text === null ? null : JSON.parse(text);
    return value && typeof value === "object" && !Array.isArray(value) ? value : {};
  } catch {
    return {};
  }
}

// The body of a history entry, or why there is none.
async function historyBody(detail: HistoryDetail): Promise<{ body: string | null; noBody?: NoBody }> {
  const meta = detail.response as ResponseMeta;
  if (meta.savedTo) return { body: null, noBody: "file" };
  if (meta.bodyKind === "image" || meta.bodyKind === "binary") return { body: null, noBody: "binary" };
  if (meta.bodyKind === "empty") return { body: "" };
  if (!detail.hasBody) return { body: null, noBody: "notKept" };
  try {
    return { body: await responseText({ ...meta, historyId: detail.entry.id }) };
  } catch {
    return { body: null, noBody: "notKept" };
  }
}

export const useCompare = defineStore<CompareState>((set, get) => {
  const setComparison = (tabId: string, comparison: ResponseComparison) => set({ byTab: { ...get().byTab, [tabId]: comparison } });
  // Results land only while the tab still compares with that source.
  const stillFor = (tabId: string, source: CompareSource) => get().byTab[tabId]?.source === source;
  const changeRules = (collectionId: string | null, change: (rules: CompareRules) => CompareRules) => {
    const rules = { ...get().rules, [rulesKey(collectionId)]: change(rulesOf(get().rules, collectionId)) };
    set({ rules });
    void coreApi()
      .kvSet(RULES_KEY, JSON.stringify(rules))
      .catch(() => {});
  };
  return {
    byTab: {},
    rules: {},
    rulesLoaded: false,
    async loadRules() {
      if (get().rulesLoaded) return;
      set({ rulesLoaded: true });
      const text = await coreApi()
        .kvGet(RULES_KEY)
        .catch(() => null);
      set({ rules: { ...readRules(text), ...get().rules } });
    },
    async compareWithHistory(tabId, historyId, at) {
      get().stopComparing(tabId);
      const source: CompareSource = { kind: "history", id: historyId, at };
      setComparison(tabId, { source, state: "loading" });
      try {
        const detail = await coreApi().historyGet(historyId);
        if (!detail.response) throw translate("no response");
        const { body, noBody } = await historyBody(detail);
        if (stillFor(tabId, source)) setComparison(tabId, { source, state: "ready", other: historyOther(detail, body, noBody) });
      } catch (error) {
        if (stillFor(tabId, source)) setComparison(tabId, { source, state: "error", error: errorText(error) });
      }
    },
    async compareInEnvironment(tab, envId, name) {
      get().stopComparing(tab.id);
      const source: CompareSource = { kind: "environment", envId, name };
      const execId = crypto.randomUUID();
      setComparison(tab.id, { source, state: "loading", execId });
      try {
        const other = await sendInEnvironment(tab, envId, execId);
        if (stillFor(tab.id, source)) setComparison(tab.id, { source, state: "ready", other });
      } catch (error) {
        if (stillFor(tab.id, source)) setComparison(tab.id, { source, state: "error", error: sendFailure(error) });
      }
    },
    compareWithExample(tabId, example) {
      get().stopComparing(tabId);
      setComparison(tabId, { source: { kind: "example", example }, state: "ready", other: exampleOther(example) });
    },
    // A send in another environment still under way is cancelled.
    stopComparing(tabId) {
      const { [tabId]: stopped, ...rest } = get().byTab;
      if (stopped?.state === "loading" && stopped.execId) cancelEnvironmentSend(stopped.execId);
      set({ byTab: rest });
    },
    ignoreBodyPlace(collectionId, rule) {
      const text = rule.trim();
      if (parseRule(text) === null) {
        useUi.getState().toast(translate("Not a place in the body: {text}", { text }), "error");
        return false;
      }
      changeRules(collectionId, (rules) => (rules.body.includes(text) ? rules : { ...rules, body: [...rules.body, text] }));
      return true;
    },
    compareBodyPlace: (collectionId, rule) => changeRules(collectionId, (rules) => ({ ...rules, body: rules.body.filter((kept) => kept !== rule) })),
    ignoreHeader(collectionId, name) {
      const header = name.trim().toLowerCase();
      changeRules(collectionId, (rules) => (rules.headers.includes(header) ? rules : { ...rules, headers: [...rules.headers, header] }));
    },
    compareHeader: (collectionId, name) => changeRules(collectionId, (rules) => ({ ...rules, headers: rules.headers.filter((kept) => kept !== name.toLowerCase()) })),
  };
});

// Whether a comparison stands in place of the tab's response.
export const useComparing = (tab: RequestTab): boolean => useCompare((s) => Boolean(s.byTab[tab.id]));
