// The method, the URL and the send controls of an HTTP request; the method menu
// also makes it a WebSocket request.
import { t } from "../../../i18n";
import type { RequestTab } from "../../../stores/tabs";
import { useUi } from "../../../stores/ui";
import { useRequestActions, useRunCommand } from "../../../ui/slots";
import { shortcutText } from "../../../ui/shortcuts";
import type { RequestDocument } from "../../../requests/document";
import { changeDraft } from "../model/draft";
import { standardMethods, customMethod } from "../model/methods";
import { toHttp, toWebSocket } from "../model/protocol";
import { isWebSocket } from "../model/panels";
import { MockChip } from "./MockChip";
import { UrlField } from "./UrlField";
import type { VariableScope } from "../../../variables";

function openMethodMenu(tab: RequestTab, request: RequestDocument, anchor: HTMLElement) {
  // A WebSocket request picking a method becomes an HTTP request again.
  const setMethod = (method: string) => changeDraft(tab.id, (current) => ({ ...(isWebSocket(current) ? toHttp(current) : current), method }));
  const rect = anchor.getBoundingClientRect();
  useUi.getState().openMenu({ left: rect.left, bottom: rect.bottom }, [
    ...standardMethods.map((method) => ({ label: method, checked: request.method === method, onSelect: () => setMethod(method) })),
    { separator: true as const },
    {
      label: t("Custom method…"),
      onSelect: async () => {
        const answer = await useUi.getState().promptFor({
          title: t("Custom method"),
          label: t("HTTP method"),
          placeholder: "PURGE",
          okLabel: t("Use"),
          value: standardMethods.includes(request.method) ? "" : request.method,
        });
        const method = answer === null ? "" : customMethod(answer);
        if (method) setMethod(method);
      },
    },
    { separator: true as const },
    { label: t("WebSocket"), checked: isWebSocket(request), onSelect: () => changeDraft(tab.id, (current) => (isWebSocket(current) ? current : toWebSocket(current))) },
  ]);
}

function SendButton() {
  const run = useRunCommand();
  return (
    <button type="button" className="primary" data-testid="request-send" title={t("Send ({shortcut})", { shortcut: shortcutText({ code: "Enter" }) })} onClick={() => run("send")}>
      {t("Send")}
    </button>
  );
}

export function UrlBar({ tab, request, scope }: { tab: RequestTab; request: RequestDocument; scope: VariableScope }) {
  const actions = useRequestActions();
  const run = useRunCommand();
  return (
    <div className="url-bar" data-testid="url-bar">
      <button type="button" className="method-button" data-testid="request-method" aria-label={t("Method")} onClick={(event) => openMethodMenu(tab, request, event.currentTarget)}>
        {request.method}
      </button>
      <UrlField tab={tab} request={request} scope={scope} onEnter={() => run("send")} />
      <MockChip url={request.url} scope={scope} collectionId={tab.collectionId} />
      {actions.length === 0 ? <SendButton /> : actions.map((Action, index) => <Action key={index} tab={tab} />)}
    </div>
  );
}
