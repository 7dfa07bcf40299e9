// The response side of a request tab: loading, error, the answer, or nothing yet.
import "./response.css";
import { useEffect, useState } from "react";
import { coreApi } from "../../core/current";
import type { ResponseMeta } from "../../core/contract";
import { deferText, formatDuration, t } from "../../i18n";
import { useTabs, type RequestTab, type TabResponse } from "../../stores/tabs";
import { shortcutText, shortcuts } from "../../ui/shortcuts";
import { useEmptyResponseItems, useResponseBarItems, useResponseCovers } from "../../ui/slots";
import { LayoutButton } from "../../ui/LayoutButton";
import { cancelTab } from "../../send";
import { useStreams } from "../../stores/streams";
import { BodyPanel } from "./body/BodyPanel";
import { ErrorView } from "./ErrorView";
import { CookiesPanel } from "./panels/CookiesPanel";
import { HeadersPanel } from "./panels/HeadersPanel";
import { TestsPanel } from "./panels/TestsPanel";
import { TimelinePanel } from "./panels/TimelinePanel";
import { VisualizePanel } from "./panels/VisualizePanel";
import { availablePanels, shownPanel } from "./panels";
import { ResponseBar } from "./ResponseBar";
import { LiveStream } from "./stream/LiveStream";
import { StreamPanel } from "./stream/StreamPanel";

function LoadingView({ tabId, execId, startedAt }: { tabId: string; execId: string; startedAt: number }) {
  const streaming = useStreams((s) => (s.byExec[execId]?.total ?? 0) > 0);
  if (streaming) return <LiveStream tabId={tabId} execId={execId} startedAt={startedAt} />;
  return <Waiting tabId={tabId} startedAt={startedAt} />;
}

function Waiting({ tabId, startedAt }: { tabId: string; startedAt: number }) {
  const [now, setNow] = useState(Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), 100);
    return () => clearInterval(timer);
  }, []);
  return (
    <div className="response-loading" data-testid="response-loading">
      <h3>{t("Response")}</h3>
      <span className="spinner" aria-hidden="true" />
      <span className="muted">{formatDuration(Math.max(0, now - startedAt))}</span>
      <button type="button" data-testid="response-cancel" onClick={() => cancelTab(tabId)}>
        {t("Cancel")}
      </button>
    </div>
  );
}

const hints = ["send", "save", "focus_url", "search", "copy_curl"];
const hintLabels: Record<string, string> = {
  send: deferText("Send the request"),
  save: deferText("Save"),
  focus_url: deferText("Edit the URL"),
  search: deferText("Find any request"),
  copy_curl: deferText("Copy as cURL"),
};

function EmptyView({ tab }: { tab: RequestTab }) {
  const items = useEmptyResponseItems();
  return (
    <div className="response-empty" data-testid="response-empty">
      <h3>{t("Response")}</h3>
      <dl className="response-hints">
        {hints.map((command) => {
          const shortcut = shortcuts.find((entry) => entry.command === command && !entry.alt);
          return (
            <div key={command}>
              <dt>{t(hintLabels[command])}</dt>
              <dd>{shortcut ? shortcutText(shortcut) : ""}</dd>
            </div>
          );
        })}
      </dl>
      {items.map((Item, index) => (
        <Item key={index} tab={tab} />
      ))}
    </div>
  );
}

function DoneView({ tab, response }: { tab: RequestTab; response: Extract<TabResponse, { status: "done" }> }) {
  const { meta, scripts, restored } = response;
  const panels = availablePanels(meta, scripts);
  const shown = shownPanel(tab.responsePanel ?? null, panels, Boolean(meta.stream));
  const items = useResponseBarItems();
  return (
    <div className="response-done" data-testid="response-done">
      <ResponseBar meta={meta} report={scripts} panels={panels} shown={shown} restored={Boolean(restored)} onChoose={(panel) => useTabs.getState().patch(tab.id, { responsePanel: panel } as Partial<RequestTab>)}>
        {items.map((Item, index) => (
          <Item key={index} tab={tab} meta={meta} />
        ))}
      </ResponseBar>
      <div className="response-panel">
        {shown === "events" && <StreamPanel meta={meta} />}
        {shown === "body" && <BodyPanel key={meta.execId} meta={meta} tab={tab} />}
        {shown === "headers" && <HeadersPanel meta={meta} />}
        {shown === "cookies" && <CookiesPanel meta={meta} />}
        {shown === "timeline" && <TimelinePanel meta={meta} />}
        {shown === "tests" && scripts && <TestsPanel report={scripts} />}
        {shown === "visualize" && scripts?.visualization && <VisualizePanel visualization={scripts.visualization} />}
      </div>
    </div>
  );
}

// A tab with no response but a history entry shows that entry's answer.
function useRestoredResponse(tab: RequestTab, response: TabResponse | undefined) {
  const historyId = tab.lastHistoryId;
  useEffect(() => {
    if (response || historyId === null) return;
    coreApi()
      .historyGet(historyId)
      .then((detail) => {
        const meta = detail.response as ResponseMeta | null;
        const tabs = useTabs.getState();
        if (!meta || tabs.responses[tab.id] || !tabs.tabs.some((t) => t.id === tab.id)) return;
        tabs.setResponse(tab.id, { status: "done", meta: { ...meta, historyId }, restored: true } satisfies TabResponse);
      })
      .catch(() => {});
  }, [tab.id, historyId, response]);
}

// The first cover that says so takes the view's place; the covers are fixed at start.
function useCover(tab: RequestTab) {
  const covers = useResponseCovers();
  const covering = covers.map((cover) => cover.useCovering(tab));
  return covers[covering.indexOf(true)]?.View;
}

export function ResponseView({ tab }: { tab: RequestTab }) {
  const response = useTabs((s) => s.responses[tab.id]) as TabResponse | undefined;
  useRestoredResponse(tab, response);
  const Cover = useCover(tab);
  if (Cover)
    return (
      <section className="response-area" aria-label={t("Response")} data-testid="response-area">
        <Cover tab={tab} />
      </section>
    );
  return (
    <section className="response-area" aria-label={t("Response")} data-testid="response-area">
      <LayoutButton />
      {!response && <EmptyView tab={tab} />}
      {response?.status === "loading" && <LoadingView tabId={tab.id} execId={response.execId} startedAt={response.startedAt} />}
      {response?.status === "error" && <ErrorView error={response.error} scripts={response.scripts} />}
      {response?.status === "done" && <DoneView tab={tab} response={response} />}
    </section>
  );
}
