// The composer of a WebSocket request: format, the message, Send, and saved messages.
import { t } from "../../i18n";
import { normaliseRequestDocument } from "../../requests";
import type { RequestTab } from "../../stores/tabs";
import { useUi } from "../../stores/ui";
import { CodeEditor } from "../../ui/code";
import { Segmented } from "../../ui/controls";
import { firstLine, reindented } from "../../ui/live";
import { shortcutText } from "../../ui/shortcuts";
import { useScope } from "../../variables";
import { changeSavedMessages, composeOf, savedMessagesOf, sendSocketMessage, setCompose, type SavedMessage } from "./actions";
import type { ComposeFormat } from "./compose";
import { useSockets } from "./store";

const formats: { value: ComposeFormat; label: string; placeholder: string }[] = [
  { value: "text", label: "Text", placeholder: "A message; {{variables}} are filled in when it is sent" },
  { value: "json", label: "JSON", placeholder: "JSON, checked before it is sent" },
  { value: "hex", label: "Hex", placeholder: "00 01 02 ff — bytes in hex" },
  { value: "base64", label: "Base64", placeholder: "AAEC/w== — bytes in base64" },
];

const labelOf = (format: string) => t(formats.find((entry) => entry.value === format)?.label ?? "Text");

async function saveMessage(tabId: string, body: string, format: ComposeFormat) {
  const name = await useUi.getState().promptFor({ title: t("Save the message"), label: t("Name"), value: body.split(/\r?\n/)[0].slice(0, 40), okLabel: t("Save") });
  if (name?.trim()) changeSavedMessages(tabId, (messages) => [...messages, { name: name.trim(), body, format }]);
}

function SavedMessages({ tabId, messages }: { tabId: string; messages: SavedMessage[] }) {
  if (messages.length === 0) return null;
  return (
    <div className="socket-saved" data-testid="socket-saved">
      <h4>{t("Saved messages")}</h4>
      {messages.map((message, index) => (
        <div key={index} className="socket-saved-row" data-testid="socket-saved-row">
          <button type="button" className="socket-saved-pick" title={t("Put it into the editor")} onClick={() => setCompose(tabId, { body: message.body, format: message.format })}>
            <span className="socket-saved-name">{message.name}</span>
            <span className="muted">{labelOf(message.format)}</span>
            <span className="muted socket-saved-body">{firstLine(message.body)}</span>
          </button>
          <button type="button" onClick={() => changeSavedMessages(tabId, (all) => all.filter((_, at) => at !== index))}>
            {t("Delete")}
          </button>
        </div>
      ))}
    </div>
  );
}

export function MessagePanel({ tab }: { tab: RequestTab }) {
  const scope = useScope(tab.collectionId);
  const open = useSockets((s) => s.sessions[tab.id]?.status === "open");
  const { body, format } = composeOf(tab);
  const marked = format === "text" || format === "json";
  const chosen = formats.find((entry) => entry.value === format) ?? formats[0];
  const shortcut = shortcutText({ code: "Enter" });
  return (
    <div className="socket-compose" data-testid="socket-compose">
      <div className="socket-compose-bar">
        <Segmented label={t("Format")} value={format} choices={formats.map((entry) => ({ value: entry.value, label: t(entry.label) }))} onChange={(value) => setCompose(tab.id, { format: value })} testId="socket-format" />
        <span className="body-toolbar-gap" />
        {format === "json" && (
          <button type="button" title={t("Re-indent the JSON (values are not changed)")} onClick={() => setCompose(tab.id, { body: reindented(body) })}>
            {t("Beautify")}
          </button>
        )}
        <button type="button" disabled={!body.trim()} onClick={() => void saveMessage(tab.id, body, format)}>
          {t("Save the message…")}
        </button>
        <button type="button" className="primary" data-testid="socket-send" disabled={!open || !body.trim()} title={open ? t("Send ({shortcut})", { shortcut }) : t("Connect first")} onClick={() => void sendSocketMessage(tab.id)}>
          {t("Send")}
        </button>
      </div>
      <CodeEditor
        key={`${tab.id}:${marked}`}
        label={t("Message")}
        testId="socket-message"
        value={body}
        onChange={(text) => setCompose(tab.id, { body: text })}
        language={format === "json" ? "json" : "text"}
        scope={marked ? scope : null}
        collectionId={tab.collectionId}
        placeholder={t(chosen.placeholder)}
      />
      <SavedMessages tabId={tab.id} messages={savedMessagesOf(normaliseRequestDocument(tab.draft))} />
    </div>
  );
}
