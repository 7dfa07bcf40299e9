// After each send from a tab, once its tests have run, the answer is checked against
// the description of the request's collection; the outcome joins the tab's tests.
import { responseText } from "../../send/scriptIo";
import { emptyReport, useTabs, type RequestTab, type TabResponse } from "../../stores/tabs";
import { checkResponse } from "./check";
import { findOperation, useDescriptions } from "./descriptions";

type Done = Extract<TabResponse, { status: "done" }>;

// A fresh answer whose tests are done; answers shown from history are not checked.
const ready = (response: TabResponse | undefined): response is Done =>
  response?.status === "done" && !response.restored && !response.scripts?.running && !response.meta.stream;

async function check(tab: RequestTab, response: Done): Promise<void> {
  const draft = tab.draft;
  const found = await findOperation(tab.collectionId, draft.method, draft.url);
  if (!found) return;
  const body = await responseText(response.meta).catch(() => "");
  const result = await checkResponse(found, response.meta, body, { generation: useDescriptions.getState().generation });
  const now = useTabs.getState().responses[tab.id] as TabResponse | undefined;
  if (now?.status !== "done" || now.meta.execId !== response.meta.execId) return;
  const report = now.scripts ?? emptyReport();
  useTabs.getState().setResponse(tab.id, { ...now, scripts: { ...report, tests: [...report.tests, result] } });
}

export function checkAfterSends(): () => void {
  const checked = new Set<string>();
  return useTabs.subscribe((state) => {
    for (const tab of state.tabs) {
      if (tab.kind !== "request") continue;
      const response = state.responses[tab.id] as TabResponse | undefined;
      if (!ready(response) || checked.has(response.meta.execId)) continue;
      checked.add(response.meta.execId);
      void check(tab, response);
    }
  });
}
