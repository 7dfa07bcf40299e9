// The body of a done response: its toolbar, then the text, picture, preview or note.
import { useEffect, useMemo, useRef, useState, type MouseEvent } from "react";
import { coreApi } from "../../../core/current";
import type { ResponseMeta } from "../../../core/contract";
import { formatSize, t } from "../../../i18n";
import { useSettings } from "../../../stores/settings";
import type { RequestTab } from "../../../stores/tabs";
import { useBodyFilter, useBodyToolItems } from "../../../ui/slots";
import { useUi } from "../../../stores/ui";
import { openSetVariable, SelectionAction } from "../setVariable/SelectionAction";
import { offersVariable } from "../setVariable/selection";
import { Segmented } from "../../../ui/controls";
import { bodyKey, loadBody, useBodyCache, type BodyEntry, type BodyForm } from "./bodyCache";
import { copyBody, saveBody } from "./bodyActions";
import { CodeView } from "./CodeView";
import { rowStartsOf } from "./decodeText";
import { languageOf } from "./highlight";
import { HtmlPreview } from "./HtmlPreview";
import { highlightChars } from "./limits";

type View = "pretty" | "raw" | "preview";

function notAvailable(error: string): string {
  return /not found/i.test(error)
    ? t("The body is not available: it was not kept in history (only bodies up to 2 MB are).")
    : t("The body is not available: {error}", { error });
}

function TextBody({ entry, meta, view }: { entry: Extract<BodyEntry, { state: "text" }>; meta: ResponseMeta; view: View }) {
  const wrap = useSettings((s) => s.wrapResponse);
  if (entry.text === "") return <p className="body-note">{t("The response has no body.")}</p>;
  if (view === "preview") return <HtmlPreview html={entry.text} />;
  const large = entry.text.length > highlightChars;
  return (
    <>
      {entry.truncated && (
        <p className="body-banner" data-testid="body-cut">
          {t("Showing the first {shown} of {size}. Save the body to see all of it.", { shown: formatSize(entry.text.length), size: formatSize(meta.bodySize) })}
        </p>
      )}
      {large && (
        <p className="body-banner" data-testid="body-plain">
          {t("Large response ({size}): syntax highlighting is off to keep things fast.", { size: formatSize(meta.bodySize) })}
        </p>
      )}
      <CodeView text={entry.text} rowStarts={entry.rowStarts} language={large ? "text" : languageOf(meta.bodyKind, meta.contentType)} wrap={wrap} foldable={!large} />
    </>
  );
}

function BodyContent({ entry, meta, view }: { entry: BodyEntry | undefined; meta: ResponseMeta; view: View }) {
  if (!entry || entry.state === "loading") return <div className="body-loading" data-testid="body-loading" />;
  if (entry.state === "error") return <p className="body-note error-text">{notAvailable(entry.error)}</p>;
  if (entry.state === "image")
    return (
      <figure className="body-image">
        <img src={entry.url} alt="" data-testid="body-image" />
        <figcaption className="muted">{`${meta.contentType} · ${formatSize(meta.bodySize)}`}</figcaption>
      </figure>
    );
  if (entry.state === "binary")
    return (
      <p className="body-note" data-testid="body-binary">
        {t("Binary data, {size} ({type}). Use the download button to save it.", { size: formatSize(meta.bodySize), type: meta.contentType || t("unknown type") })}
      </p>
    );
  return <TextBody entry={entry} meta={meta} view={view} />;
}

function SavedToFile({ meta }: { meta: ResponseMeta }) {
  return (
    <div className="body-note" data-testid="body-saved">
      <p>{t("The body is saved to a file, {size}:", { size: formatSize(meta.bodySize) })}</p>
      <code>{meta.savedTo}</code>
      <button type="button" onClick={() => void coreApi().revealFile(meta.savedTo ?? "")}>
        {t("Show in Folder")}
      </button>
    </div>
  );
}

function viewChoices(bodyKind: string) {
  if (bodyKind === "json") return [{ value: "pretty" as View, label: t("Pretty") }, { value: "raw" as View, label: t("Raw") }];
  if (bodyKind === "html") return [{ value: "raw" as View, label: t("Raw") }, { value: "preview" as View, label: t("Preview") }];
  return null;
}

// The viewer's own menu: Copy, and Set as variable… for a selection that can be one.
function viewerMenu(event: MouseEvent, collectionId: string | null): void {
  const selected = window.getSelection()?.toString() ?? "";
  if (!selected) return;
  event.preventDefault();
  useUi.getState().openMenu(event, [
    { label: t("Copy"), onSelect: () => void navigator.clipboard.writeText(selected).catch(() => {}) },
    { label: t("Set as variable…"), disabled: !offersVariable(selected), onSelect: () => openSetVariable(selected, collectionId) },
  ]);
}

// The text of a filter's matches stands in for the body while the filter has some.
function useShownEntry(entry: BodyEntry | undefined, filtered: string | null): BodyEntry | undefined {
  return useMemo(() => {
    if (filtered === null || entry?.state !== "text") return entry;
    return { state: "text", text: filtered, rowStarts: rowStartsOf(filtered), truncated: false };
  }, [entry, filtered]);
}

export function BodyPanel({ meta, tab }: { meta: ResponseMeta; tab: RequestTab }) {
  const collectionId = tab.collectionId;
  const box = useRef<HTMLDivElement>(null);
  const tools = useBodyToolItems();
  const Filter = useBodyFilter();
  const [filtered, setFiltered] = useState<string | null>(null);
  const choices = viewChoices(meta.bodyKind);
  const [view, setView] = useState<View>(choices?.[0].value ?? "raw");
  const form: BodyForm = view === "pretty" ? "pretty" : "raw";
  const key = bodyKey(meta.execId, form);
  const cached = useBodyCache((s) => s.entries.get(key));
  const filtering = Filter && meta.bodyKind === "json" && tab.jsonFilter != null;
  const entry = useShownEntry(cached, filtering ? filtered : null);
  const wrap = useSettings((s) => s.wrapResponse);
  useEffect(() => {
    if (!meta.savedTo) loadBody(meta, form);
  }, [meta, form]);
  if (meta.savedTo) return <SavedToFile meta={meta} />;
  const textual = !["image", "binary", "empty"].includes(meta.bodyKind);
  return (
    <div className="body-panel" data-testid="body-panel">
      <div className="body-toolbar">
        {choices ? <Segmented label={t("Body")} value={view} choices={choices} onChange={setView} testId="body-view" /> : <span className="muted">{meta.contentType || meta.bodyKind}</span>}
        <span className="body-toolbar-gap" />
        {tools.map((Tool, index) => (
          <Tool key={index} tab={tab} meta={meta} />
        ))}
        {textual && view !== "preview" && (
          <button type="button" aria-pressed={wrap} onClick={() => useSettings.getState().update({ wrapResponse: !wrap })}>
            {t("Wrap long lines")}
          </button>
        )}
        {textual && (
          <button type="button" disabled={entry?.state !== "text"} onClick={() => entry?.state === "text" && void copyBody(entry.text)}>
            {t("Copy the body")}
          </button>
        )}
        <button type="button" onClick={() => void saveBody(meta)}>
          {t("Save the body to a file")}
        </button>
      </div>
      {filtering && <Filter tab={tab} bodyKey={key} text={cached?.state === "text" ? cached.text : null} onFiltered={setFiltered} />}
      <div className="body-content" ref={box} onContextMenu={(event) => viewerMenu(event, collectionId)}>
        <BodyContent entry={entry} meta={meta} view={view} />
        {view !== "preview" && <SelectionAction box={box} collectionId={collectionId} />}
      </div>
    </div>
  );
}
