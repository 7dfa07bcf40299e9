// "Request preview": exactly what a send of the tab puts on the wire now, secrets masked until shown.
import { useMemo, useState } from "react";
import { t } from "../../../i18n";
import { buildForTab } from "../../../requests";
import { useTabs } from "../../../stores/tabs";
import { useUi } from "../../../stores/ui";
import { secretValues } from "../../../stores/vault";
import { Dialog } from "../../../ui/Dialog";
import { useScope } from "../../../variables";
import { requestPreview, type PreviewBody } from "../model/preview";

export const requestPreviewDialog = "requestPreview";

function BodyView({ body }: { body: PreviewBody }) {
  switch (body.kind) {
    case "text":
      return <pre className="preview-body" data-testid="preview-body">{body.text}</pre>;
    case "parts":
      return (
        <ul className="preview-parts" data-testid="preview-body">
          {body.parts.map((part, index) => (
            <li key={index}>
              <span className="preview-key">{part.name}</span> {part.file ? t("file {path}", { path: part.value }) : part.value}
              {part.contentType ? ` (${part.contentType})` : ""}
            </li>
          ))}
        </ul>
      );
    case "file":
      return <p data-testid="preview-body">{t("The file {path}, sent as is.", { path: body.path })}</p>;
    default:
      return <p className="muted" data-testid="preview-body">{t("No body is sent.")}</p>;
  }
}

function Preview({ tabId }: { tabId: string }) {
  const tab = useTabs((state) => state.tabs.find((entry) => entry.id === tabId));
  const scope = useScope(tab?.kind === "request" ? tab.collectionId : null);
  const [shown, setShown] = useState(false);
  const close = () => useUi.getState().closeDialog(requestPreviewDialog);
  // The scope is a dependency: a change of any variable source builds again.
  const preview = useMemo(() => {
    if (tab?.kind !== "request" || tab.loading) return null;
    const built = buildForTab(tab);
    return requestPreview(built, shown ? null : secretValues(built.scope));
  }, [tab, scope, shown]); // eslint-disable-line react-hooks/exhaustive-deps
  if (!preview) return null;
  return (
    <Dialog title={t("Request preview")} width={760} testId="request-preview" onClose={close}>
      <p className="muted">{t("What a send puts on the wire now. Dynamic variables get new values on every send.")}</p>
      <div className="preview-line" data-testid="preview-line">
        <strong data-testid="preview-method">{preview.method}</strong> <span data-testid="preview-url">{preview.url}</span>
      </div>
      <table className="preview-headers" data-testid="preview-headers">
        <tbody>
          {preview.headers.map((header, index) => (
            <tr key={index} data-testid="preview-header" className={header.implicit ? "implicit" : ""}>
              <td className="preview-key">{header.key}</td>
              <td className="preview-value">{header.value}</td>
              <td className="preview-note muted">{header.note ?? ""}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <BodyView body={preview.body} />
      {preview.warnings.map((warning) => (
        <p key={warning} className="note warning">
          {warning}
        </p>
      ))}
      <button type="button" className="link" data-testid="preview-secrets" onClick={() => setShown(!shown)}>
        {shown ? t("Hide secret values") : t("Show secret values")}
      </button>
    </Dialog>
  );
}

export function RequestPreviewDialog() {
  const open = useUi((state) => state.dialogs[requestPreviewDialog] as { tabId: string } | undefined);
  return open ? <Preview tabId={open.tabId} /> : null;
}
