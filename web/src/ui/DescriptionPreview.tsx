// A description drawn as Markdown; its links open in the system browser. Loaded
// with the Markdown renderer, on first use.
import type { MouseEvent } from "react";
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

export function DescriptionPreview({ text, onDoubleClick }: { text: string; onDoubleClick: () => void }) {
  return <div className="description-preview" data-testid="description-preview" onClick={openLink} onDoubleClick={onDoubleClick} dangerouslySetInnerHTML={{ __html: renderMarkdown(text) }} />;
}
