// A comparison in place of the response: the bodies, the headers and the requests.
import { useEffect, useMemo, useState } from "react";
import type { RequestData, ResponseMeta } from "../../core/contract";
import { dateTimeShort, formatDuration, formatSize, t } from "../../i18n";
import { responseText } from "../../send/scriptIo";
import { useTabs, type RequestTab, type TabResponse } from "../../stores/tabs";
import { useUi } from "../../stores/ui";
import { isSecretName, isSensitiveHeader } from "../../stores/vault";
import { Segmented } from "../../ui/controls";
import { diffBodies } from "./client";
import { writtenBody, type CompareSource, type ComparedRequest, type OtherResponse } from "./compared";
import { rulesOf, useCompare, type CompareRules } from "./compareStore";
import { durationDelta } from "./durationDelta";
import { cancelEnvironmentSend } from "./environmentSend";
import { sendTab } from "../../send";
import { headerRows, statusDiffers } from "./headerRows";
import { foldRows, SHOWN_ROWS } from "./listing";
import { maskedUrl, maskedValue, maskLine } from "../../ui/requestCompare";
import type { Change, Diff, DiffAnswer, Row, Summary } from "./types";

type Mode = "changes" | "fields" | "whole";
type BodyState = { state: "text"; text: string } | { state: "none"; note: string } | { state: "loading" };

export function sourceLabel(source: CompareSource): string {
  if (source.kind === "history") return t("Response · {when}", { when: dateTimeShort(source.at) });
  if (source.kind === "environment") return source.envId === null ? t("No environment") : t("Environment “{name}”", { name: source.name });
  return t("Example “{name}”", { name: source.example.name });
}

function Sending({ source, execId }: { source: Extract<CompareSource, { kind: "environment" }>; execId?: string }) {
  return (
    <div className="response-loading" data-testid="compare-sending">
      <span className="spinner" aria-hidden="true" />
      <span>{source.envId === null ? t("Sending without an environment…") : t("Sending in “{name}”…", { name: source.name })}</span>
      {execId && (
        <button type="button" onClick={() => cancelEnvironmentSend(execId)}>
          {t("Cancel")}
        </button>
      )}
    </div>
  );
}

function useThisBody(meta: ResponseMeta): BodyState {
  const [body, setBody] = useState<BodyState>({ state: "loading" });
  useEffect(() => {
    if (meta.savedTo) return setBody({ state: "none", note: t("The body of this response is saved to a file, so the bodies are not compared.") });
    if (meta.bodyKind === "image" || meta.bodyKind === "binary") return setBody({ state: "none", note: t("Binary bodies are not compared.") });
    let current = true;
    responseText(meta).then(
      (text) => current && setBody({ state: "text", text }),
      () => current && setBody({ state: "none", note: t("The body of this response is not available, so the bodies are not compared.") }),
    );
    return () => {
      current = false;
    };
  }, [meta]);
  return body;
}

function otherBodyNote(other: OtherResponse): string | null {
  if (other.noBody === "binary") return t("Binary bodies are not compared.");
  if (other.noBody === "file") return t("The body of this response is saved to a file, so the bodies are not compared.");
  if (other.noBody === "notKept") return t("The body of the other response is not kept in history (only bodies up to 2 MB are), so the bodies are not compared.");
  return null;
}

function useDiff(left: string | null, leftKey: string, right: string | null, rightKey: string, structure: boolean, ignore: string[]): DiffAnswer | null {
  const [answer, setAnswer] = useState<DiffAnswer | null>(null);
  const ignoreKey = ignore.join("\n");
  useEffect(() => {
    if (left === null || right === null) return;
    let current = true;
    setAnswer(null);
    void diffBodies({ key: leftKey, text: left }, { key: rightKey, text: right }, { structure, ignore: ignoreKey ? ignoreKey.split("\n") : [] }).then((found) => current && setAnswer(found));
    return () => {
      current = false;
    };
  }, [left, leftKey, right, rightKey, structure, ignoreKey]);
  return answer;
}

const countOf = (diff: Diff) => (diff.kind === "json" ? diff.changes.length + diff.more : diff.changed);

function summaryText(diff: Diff): string {
  if (diff.kind === "text") return diff.changed === 0 ? t("The bodies are the same") : t("{count} line differs|{count} lines differ", { count: diff.changed });
  const count = countOf(diff);
  if (count === 0) return diff.ignored.length > 0 ? t("The bodies are the same, apart from places not compared") : t("The bodies are the same");
  const text = t("{count} difference|{count} differences", { count });
  return diff.ignored.length > 0 ? `${text} · ${t("in places not compared: {count}", { count: diff.ignored.length })}` : text;
}

function valueText(value: Summary | undefined, masked: boolean): string {
  if (!value) return "";
  if (masked && value.kind === "value") return maskedValue;
  if (value.kind === "value") return value.cut ? `${value.text}…` : value.text;
  if (value.kind === "object") return `{…} ${t("{count} field|{count} fields", { count: value.size })}`;
  if (value.kind === "array") return `[…] ${t("{count} item|{count} items", { count: value.size })}`;
  return value.types.join(" | ");
}

const marks = { added: "+", removed: "−", changed: "~", type: "~" } as const;
const lastKeySecret = (path: string) => isSecretName(/(?:\.|\[')([^.[\]']+)'?\]?$/.exec(path)?.[1] ?? "");

function ChangeList({ changes, more, ignore, masked }: { changes: Change[]; more: number; ignore?: (rule: string) => void; masked: boolean }) {
  return (
    <ul className="compare-changes" data-testid="compare-changes">
      {changes.map((change, index) => {
        const hide = masked && lastKeySecret(change.path);
        return (
          <li key={index} className={`compare-change change-${change.kind}`}>
            <span className="compare-mark">{marks[change.kind]}</span>
            <code>{change.path}</code>
            {ignore && (
              <button type="button" className="link" onClick={() => ignore(change.rule)}>
                {t("Do not compare {place}", { place: change.rule })}
              </button>
            )}
            <span className="compare-values">
              {change.left && <span className="compare-left">{valueText(change.left, hide)}</span>}
              {change.left && change.right && " → "}
              {change.right && <span className="compare-right">{valueText(change.right, hide)}</span>}
            </span>
          </li>
        );
      })}
      {more > 0 && <li className="muted">{t("And {count} more difference|And {count} more differences", { count: more })}</li>}
    </ul>
  );
}

function Listing({ rows, cut, masked }: { rows: Row[]; cut: boolean; masked: boolean }) {
  const [opened, setOpened] = useState<Set<number>>(new Set());
  const shown = useMemo(() => foldRows(rows, opened).slice(0, SHOWN_ROWS), [rows, opened]);
  return (
    <div className="compare-listing" data-testid="compare-listing">
      {(cut || shown.length === SHOWN_ROWS) && <p className="body-banner">{t("Only the start is shown: the body is too long to show whole.")}</p>}
      {shown.map((entry, index) =>
        entry.kind === "fold" ? (
          <button key={index} type="button" className="compare-fold" onClick={() => setOpened(new Set([...opened, entry.start]))}>
            {t("{count} line the same|{count} lines the same", { count: entry.count })}
          </button>
        ) : (
          <div key={index} className={`compare-row row-${entry.row.kind}`}>
            <span className="compare-mark">{entry.row.kind === "left" ? "−" : entry.row.kind === "right" ? "+" : " "}</span>
            <span>{(masked ? maskLine(entry.row.text) : entry.row.text) || " "}</span>
          </div>
        ),
      )}
    </div>
  );
}

function IgnoredButton({ collectionId, rules }: { collectionId: string | null; rules: CompareRules }) {
  const open = (event: React.MouseEvent<HTMLButtonElement>) => {
    const store = useCompare.getState();
    useUi.getState().openMenu(event.currentTarget.getBoundingClientRect(), [
      { heading: collectionId ? t("Not compared in this collection") : t("Not compared") },
      ...(rules.body.length === 0
        ? [{ label: t("Everything is compared"), disabled: true, onSelect: () => {} }]
        : rules.body.map((rule) => ({ label: rule, checked: true, onSelect: () => store.compareBodyPlace(collectionId, rule) }))),
      { separator: true as const },
      {
        label: t("Add a place…"),
        onSelect: () =>
          void useUi
            .getState()
            .promptFor({ title: t("Do not compare a place in the body"), label: t("JSONPath, or a field name to leave out at any depth"), placeholder: "$.meta.requestId", okLabel: t("Add") })
            .then((text) => text && store.ignoreBodyPlace(collectionId, text)),
      },
    ]);
  };
  return (
    <button type="button" title={t("Places of the body not compared")} data-testid="compare-ignored" onClick={open}>
      {t("Not compared")}
      {rules.body.length > 0 && <span className="badge">{rules.body.length}</span>}
    </button>
  );
}

function BodyTab({ other, meta, source, collectionId, rules }: { other: OtherResponse; meta: ResponseMeta; source: CompareSource; collectionId: string | null; rules: CompareRules }) {
  const mine = useThisBody(meta);
  const [mode, setMode] = useState<Mode>(source.kind === "example" ? "fields" : "changes");
  const note = otherBodyNote(other) ?? (mine.state === "none" ? mine.note : null);
  const answer = useDiff(note ? null : other.body, other.key, mine.state === "text" ? mine.text : null, meta.execId, mode === "fields", rules.body);
  if (note) return <p className="body-note">{note}</p>;
  if (!answer) return <div className="body-loading" data-testid="compare-loading" />;
  if (!answer.ok) return <p className="error-text">{t("Cannot compare the bodies: {error}", { error: answer.message })}</p>;
  const { diff } = answer;
  const ignore = (rule: string) => useCompare.getState().ignoreBodyPlace(collectionId, rule);
  return (
    <div className="compare-body">
      <div className="body-toolbar">
        {diff.kind === "text" ? (
          <span className="muted">{t("Text is compared line by line")}</span>
        ) : (
          <Segmented
            label={t("Body")}
            value={mode}
            onChange={setMode}
            testId="compare-mode"
            choices={[
              { value: "changes" as Mode, label: t("Differences") },
              { value: "fields" as Mode, label: t("Fields and types"), title: t("Only fields that appeared or went, and values of another type") },
              { value: "whole" as Mode, label: t("Whole body") },
            ]}
          />
        )}
        <span className="body-toolbar-gap" />
        {diff.kind === "json" && <IgnoredButton collectionId={collectionId} rules={rules} />}
      </div>
      <p className="compare-summary" data-testid="compare-summary">
        {summaryText(diff)}
      </p>
      {diff.kind === "text" || mode === "whole" ? <Listing rows={diff.rows} cut={diff.rowsCut} masked={false} /> : <ChangeList changes={diff.changes} more={diff.more} ignore={ignore} masked={false} />}
    </div>
  );
}

function HeadersTab({ other, meta, source, collectionId, rules }: { other: OtherResponse; meta: ResponseMeta; source: CompareSource; collectionId: string | null; rules: CompareRules }) {
  const rows = headerRows(other.headers, meta.headers, rules.headers);
  const store = useCompare.getState();
  return (
    <table className="compare-table" data-testid="compare-headers">
      <thead>
        <tr>
          <th />
          <th>{sourceLabel(source)}</th>
          <th>{t("This response")}</th>
          <th />
        </tr>
      </thead>
      <tbody>
        <tr className={statusDiffers(other, meta) ? "differs" : ""}>
          <th>{t("compare::Status")}</th>
          <td>{`${other.status} ${other.statusText}`.trim() || "—"}</td>
          <td>{`${meta.status} ${meta.statusText}`.trim()}</td>
          <td />
        </tr>
        {rows.map((row) => (
          <tr key={row.name} className={row.ignored ? "ignored" : row.differs ? "differs" : ""} data-testid="compare-header-row">
            <th>{row.name}</th>
            <td>{row.other ?? "—"}</td>
            <td>{row.mine ?? "—"}</td>
            <td>
              <button type="button" className="link" onClick={() => (row.ignored ? store.compareHeader(collectionId, row.name) : store.ignoreHeader(collectionId, row.name))}>
                {row.ignored ? t("Compare this header") : t("Do not compare this header")}
              </button>
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

interface RequestRow {
  name: string;
  other: string | null;
  mine: string | null;
  differs: boolean;
}

function requestRows(other: ComparedRequest, mine: ComparedRequest): RequestRow[] {
  const rows: RequestRow[] = [
    { name: t("compare::Method"), other: other.method, mine: mine.method, differs: other.method !== mine.method },
    { name: "URL", other: maskedUrl(other.url), mine: maskedUrl(mine.url), differs: other.url !== mine.url },
  ];
  if (!other.headers || !mine.headers) return rows;
  const join = (headers: [string, string][], name: string) => {
    const values = headers.filter(([key]) => key.toLowerCase() === name).map(([, value]) => value);
    return values.length === 0 ? null : values.join(", ");
  };
  const names = [...new Set([...other.headers, ...mine.headers].map(([key]) => key.toLowerCase()))];
  for (const name of names) {
    const left = join(other.headers, name);
    const right = join(mine.headers, name);
    const hide = (value: string | null) => (value !== null && isSensitiveHeader(name) ? maskedValue : value);
    rows.push({ name, other: hide(left), mine: hide(right), differs: left !== right });
  }
  return rows;
}

function RequestTab({ other, mine }: { other: ComparedRequest | null; mine: ComparedRequest | null }) {
  const bothBodies = other?.body != null && mine?.body != null;
  const answer = useDiff(bothBodies ? other!.body : null, "request-other", bothBodies ? mine!.body : null, "request-mine", false, []);
  if (!other) return <p className="body-note">{t("The request of the other response is not known.")}</p>;
  if (!mine) return <p className="body-note">{t("The request of this response is not known.")}</p>;
  const rows = requestRows(other, mine);
  return (
    <div className="compare-request" data-testid="compare-request">
      {(other.bodyNote === "draft" || mine.bodyNote === "draft") && <p className="muted">{t("The body of a request from history or an example is shown as written in it, before variables and scripts.")}</p>}
      {(!other.headers || !mine.headers) && <p className="muted">{t("The headers of one of the requests are not known (a saved example does not keep them), so headers are not compared.")}</p>}
      <table className="compare-table">
        <tbody>
          {rows.map((row) => (
            <tr key={row.name} className={row.differs ? "differs" : ""}>
              <th>{row.name}</th>
              <td>{row.other ?? "—"}</td>
              <td>{row.mine ?? "—"}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <h4>{t("Body")}</h4>
      {!bothBodies ? (
        <p className="muted">{t("The body of one of the requests is not known.")}</p>
      ) : !answer ? null : !answer.ok ? (
        <p className="error-text">{t("Cannot compare the bodies: {error}", { error: answer.message })}</p>
      ) : (
        <>
          <p className="compare-summary">{summaryText(answer.diff)}</p>
          {answer.diff.kind === "text" ? <Listing rows={answer.diff.rows} cut={answer.diff.rowsCut} masked /> : <ChangeList changes={answer.diff.changes} more={answer.diff.more} masked />}
        </>
      )}
    </div>
  );
}

// This response's request: the tab's draft as written, with the headers its connection log shows.
function thisRequest(tab: RequestTab, meta: ResponseMeta): ComparedRequest {
  const draft = tab.draft as RequestData;
  const headers = meta.log.filter((line) => line.kind === "out").slice(1).map((line) => line.text).filter((text) => text.includes(":"));
  return {
    method: draft.method,
    url: draft.url,
    headers: headers.map((text) => [text.slice(0, text.indexOf(":")).trim(), text.slice(text.indexOf(":") + 1).trim()]),
    body: writtenBody(draft),
    bodyNote: "draft",
  };
}

function Side({ mark, label, status, duration, size, other }: { mark: string; label: string; status: string; duration: number | null; size: number; other?: number | null }) {
  const delta = duration !== null && other != null ? durationDelta(other, duration) : null;
  return (
    <div className="compare-side">
      <span className="compare-mark">{mark}</span>
      <span>{label}</span>
      <span className="status-pill">{status}</span>
      <span className="muted">{duration === null ? "—" : formatDuration(duration)}</span>
      {delta && (
        <span className={`compare-delta delta-${delta.kind}`} data-testid="compare-delta">
          {delta.text}
        </span>
      )}
      <span className="muted">{formatSize(size)}</span>
    </div>
  );
}

type Panel = "body" | "headers" | "request";

export function CompareView({ tab }: { tab: RequestTab }) {
  const comparison = useCompare((s) => s.byTab[tab.id]);
  const rules = useCompare((s) => rulesOf(s.rules, tab.collectionId));
  const response = useTabs((s) => s.responses[tab.id]) as TabResponse | undefined;
  const [panel, setPanel] = useState<Panel>("body");
  useEffect(() => void useCompare.getState().loadRules(), []);
  if (!comparison || response?.status !== "done") return null;
  const { meta } = response;
  const stop = () => useCompare.getState().stopComparing(tab.id);
  const label = sourceLabel(comparison.source);
  const headerCount = comparison.state === "ready" ? headerRows(comparison.other.headers, meta.headers, rules.headers).filter((row) => row.differs).length + (statusDiffers(comparison.other, meta) ? 1 : 0) : 0;
  return (
    <div className="response-done compare-view" data-testid="compare-view">
      <div className="response-bar">
        <div className="response-panels" role="tablist">
          {(["body", "headers", "request"] as Panel[]).map((id) => (
            <button key={id} type="button" role="tab" aria-selected={panel === id} data-testid={`compare-panel-${id}`} onClick={() => setPanel(id)}>
              {t(id === "body" ? "compare::Body" : id === "headers" ? "compare::Headers" : "compare::Request")}
              {id === "headers" && headerCount > 0 && <span className="badge">{headerCount}</span>}
            </button>
          ))}
        </div>
        <span className="muted" data-testid="compare-source">
          {label}
        </span>
        <span className="body-toolbar-gap" />
        {comparison.source.kind === "environment" && (
          <button type="button" data-testid="compare-resend" onClick={() => resendBoth(tab, comparison.source as Extract<CompareSource, { kind: "environment" }>)}>
            {t("Send again in both environments")}
          </button>
        )}
        <button type="button" data-testid="compare-stop" onClick={stop}>
          {t("Stop comparing")}
        </button>
      </div>
      {comparison.state === "loading" &&
        (comparison.source.kind === "environment" ? <Sending source={comparison.source} execId={comparison.execId} /> : <span className="spinner" aria-hidden="true" />)}
      {comparison.state === "error" && <p className="error-text">{t("No response to compare with: {error}", { error: comparison.error })}</p>}
      {comparison.state === "ready" && (
        <>
          <div className="compare-sides">
            <Side mark="−" label={label} status={`${comparison.other.status} ${comparison.other.statusText}`.trim()} duration={comparison.other.durationMs} size={comparison.other.size} />
            <Side mark="+" label={t("This response")} status={`${meta.status} ${meta.statusText}`.trim()} duration={meta.timings.total} size={meta.bodySize} other={comparison.other.durationMs} />
          </div>
          <div className="response-panel">
            {panel === "body" && <BodyTab other={comparison.other} meta={meta} source={comparison.source} collectionId={tab.collectionId} rules={rules} />}
            {panel === "headers" && <HeadersTab other={comparison.other} meta={meta} source={comparison.source} collectionId={tab.collectionId} rules={rules} />}
            {panel === "request" && <RequestTab other={comparison.other.request} mine={thisRequest(tab, meta)} />}
          </div>
        </>
      )}
    </div>
  );
}

// The tab's own send and this comparison's environment, both again.
function resendBoth(tab: RequestTab, source: Extract<CompareSource, { kind: "environment" }>) {
  void sendTab(tab.id);
  void useCompare.getState().compareInEnvironment(tab, source.envId, source.name);
}

export const useComparing = (tab: RequestTab): boolean => useCompare((s) => Boolean(s.byTab[tab.id]));
