// The request head's "More" menu: the copies, and for a saved request its place in
// the sidebar and a copy saved beside it.
import { t } from "../../../i18n";
import type { RequestTab } from "../../../stores/tabs";
import { useUi, type MenuItem } from "../../../stores/ui";
import { useRunCommand } from "../../../ui/slots";
import { shortcutText } from "../../../ui/shortcuts";
import type { RequestDocument } from "../../../requests/document";
import { isWebSocket } from "../model/panels";
import { copyUrl, saveAsCopy, showInSidebar } from "../model/moreActions";
import { requestPreviewDialog } from "./RequestPreviewDialog";

function items(tab: RequestTab, request: RequestDocument, run: (id: string) => boolean): MenuItem[] {
  const http: MenuItem[] = isWebSocket(request)
    ? []
    : [
        { label: t("Copy as cURL"), shortcut: shortcutText({ code: "KeyC", shift: true }), onSelect: () => run("copy_curl") },
        { label: t("Copy as code…"), onSelect: () => run("copy_code") },
      ];
  const itemId = tab.itemId;
  const saved: MenuItem[] = itemId
    ? [{ label: t("Show in sidebar"), onSelect: () => showInSidebar(itemId) }, { separator: true }, { label: t("Save as a copy"), onSelect: () => void saveAsCopy(tab) }]
    : [];
  const preview: MenuItem[] = isWebSocket(request) ? [] : [{ label: t("Request preview"), onSelect: () => useUi.getState().openDialog(requestPreviewDialog, { tabId: tab.id }) }];
  return [...preview, ...http, { label: t("Copy URL"), onSelect: () => void copyUrl(request.url) }, ...saved];
}

export function MoreMenu({ tab, request }: { tab: RequestTab; request: RequestDocument }) {
  const run = useRunCommand();
  return (
    <button
      type="button"
      className="icon-button"
      data-testid="request-more"
      aria-label={t("More")}
      title={t("More")}
      onClick={(event) => {
        const rect = event.currentTarget.getBoundingClientRect();
        useUi.getState().openMenu({ left: rect.right, bottom: rect.bottom }, items(tab, request, run), { align: "right" });
      }}
    >
      ⋯
    </button>
  );
}
