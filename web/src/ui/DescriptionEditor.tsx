// A Markdown description with Edit and Preview; links open in the system browser.
import { useState, type MouseEvent } from "react";
import { coreApi } from "../core/current";
import { errorText } from "../core/errors";
import { t } from "../i18n";
import { useUi } from "../stores/ui";
import { canOpenLink, renderMarkdown } from "./markdown";

function openLink(event: MouseEvent) {
  const link = (event.target as Element).closest("a");
  if (!link) return;
  event.preventDefault();
  const href = link.getAttribute("href") ?? "";
  if (!canOpenLink(href)) return;
  coreApi()
    .openUrl(href)
    .catch((error: unknown) => useUi.getState().toast(t("Cannot open the link: {error}", { error: errorText(error) }), "error"));
}

export function DescriptionEditor({
  text,
  placeholder,
  testId,
  onChange,
}: {
  text: string;
  placeholder: string;
  testId: string;
  onChange: (text: string) => void;
}) {
  const [preview, setPreview] = useState(false);
  const empty = text.trim() === "";
  const showing = preview && !empty;
  return (
    <div className="description-editor">
      <div className="description-tools">
        <button type="button" className={showing ? "link" : "link active"} onClick={() => setPreview(false)}>
          {t("Edit")}
        </button>
        <button type="button" className={showing ? "link active" : "link"} data-testid="description-preview-toggle" title={t("Show as formatted text")} disabled={empty} onClick={() => setPreview(true)}>
          {t("Preview")}
        </button>
        <span className="hint">{t("Markdown: **bold**, lists, tables, `code`, links")}</span>
      </div>
      {showing ? (
        <div className="description-preview" data-testid="description-preview" onClick={openLink} onDoubleClick={() => setPreview(false)} dangerouslySetInnerHTML={{ __html: renderMarkdown(text) }} />
      ) : (
        <textarea className="docs-text" aria-label={t("Description")} data-testid={testId} placeholder={placeholder} value={text} onChange={(event) => onChange(event.target.value)} />
      )}
    </div>
  );
}
