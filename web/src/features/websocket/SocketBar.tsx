// The URL bar of a WebSocket request: the "WS" method button, the address and Connect.
import { t } from "../../i18n";
import { normaliseRequestDocument } from "../../requests";
import { editDraft, type RequestTab } from "../../stores/tabs";
import { useUi } from "../../stores/ui";
import { OneLineField } from "../../ui/code";
import { shortcutText } from "../../ui/shortcuts";
import { useScope } from "../../variables";
import { closeSocket, connectSocket, socketSendCommand } from "./actions";
import { useSockets } from "./store";

const enter = () => shortcutText({ code: "Enter" });

function openSocketMenu(tab: RequestTab, anchor: HTMLElement, switchToHttp: () => void) {
  const rect = anchor.getBoundingClientRect();
  useUi.getState().openMenu({ left: rect.left, bottom: rect.bottom }, [
    {
      label: t("Make it an HTTP request"),
      onSelect: () => {
        useSockets.getState().dropTab(tab.id);
        switchToHttp();
      },
    },
  ]);
}

// Asks for a close code and a reason, then closes with them.
async function closeWithCode(tabId: string) {
  const ui = useUi.getState();
  const code = await ui.promptFor({ title: t("Close code"), label: t("Close code"), value: "1000", okLabel: t("Next") });
  if (code === null) return;
  const number = Number(code.trim());
  if (!Number.isInteger(number) || number < 1000 || number > 4999) {
    ui.toast(t("A close code is a number from 1000 to 4999"), "error");
    return;
  }
  const reason = await ui.promptFor({ title: t("Reason"), label: t("Reason"), value: "", okLabel: t("Disconnect") });
  if (reason !== null) closeSocket(tabId, number, reason);
}

function ConnectButton({ tabId }: { tabId: string }) {
  const status = useSockets((s) => s.sessions[tabId]?.status ?? "closed");
  if (status === "connecting" || status === "closing")
    return (
      <button type="button" disabled data-testid="socket-connect">
        {status === "connecting" ? t("Connecting…") : t("Closing…")}
      </button>
    );
  if (status === "open")
    return (
      <>
        <button type="button" data-testid="socket-disconnect" onClick={() => closeSocket(tabId)}>
          {t("Disconnect")}
        </button>
        <button type="button" className="icon-button" data-testid="socket-close-code" title={t("Close with a code and a reason…")} aria-label={t("Close with a code and a reason…")} onClick={() => void closeWithCode(tabId)}>
          ▾
        </button>
      </>
    );
  return (
    <button type="button" className="primary" data-testid="socket-connect" title={t("Connect ({shortcut})", { shortcut: enter() })} onClick={() => connectSocket(tabId)}>
      {t("Connect")}
    </button>
  );
}

export function SocketBar({ tab, switchToHttp }: { tab: RequestTab; switchToHttp: () => void }) {
  const scope = useScope(tab.collectionId);
  const url = normaliseRequestDocument(tab.draft).url;
  return (
    <div className="url-bar" data-testid="url-bar">
      <button type="button" className="method-button" data-testid="request-method" title={t("WebSocket request")} onClick={(event) => openSocketMenu(tab, event.currentTarget, switchToHttp)}>
        WS
      </button>
      <OneLineField
        value={url}
        onChange={(text) => editDraft(tab.id, (draft) => ({ ...draft, url: text }))}
        scope={scope}
        collectionId={tab.collectionId}
        label={t("WebSocket URL")}
        placeholder={t("wss:// or ws:// address")}
        testId="request-url"
        onEnter={() => socketSendCommand(tab.id)}
      />
      <ConnectButton tabId={tab.id} />
    </div>
  );
}
