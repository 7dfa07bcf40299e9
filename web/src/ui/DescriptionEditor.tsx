// A Markdown description with Edit and Preview (drawn once the renderer has loaded).
import { useState } from "react";
import { t } from "../i18n";
import { lazyView } from "./lazyView";

const DescriptionPreview = lazyView(() => import("./DescriptionPreview").then((module) => module.DescriptionPreview));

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
        <DescriptionPreview text={text} onDoubleClick={() => setPreview(false)} />
      ) : (
        <textarea className="docs-text" aria-label={t("Description")} data-testid={testId} placeholder={placeholder} value={text} onChange={(event) => onChange(event.target.value)} />
      )}
    </div>
  );
}
