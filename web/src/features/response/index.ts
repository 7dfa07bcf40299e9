import { saveResponseTo, sendTab } from "../../send";
import { useStreams } from "../../stores/streams";
import { activeTab, useTabs } from "../../stores/tabs";
import type { FeatureModule } from "../../ui/feature";
import { ResponseView } from "./ResponseView";
import { SendControl } from "./SendControl";
import { SetVariableDialog } from "./setVariable/SetVariableDialog";

export { errorLine } from "./errorCards";

// The active tab when it is an HTTP request.
function activeRequest(): string | null {
  const tab = activeTab(useTabs.getState());
  if (tab?.kind !== "request" || tab.draft.protocol === "websocket") return null;
  return tab.id;
}

// The streams of closed tabs go.
function dropClosedStreams() {
  useTabs.subscribe((state, previous) => {
    if (state.tabs === previous.tabs) return;
    const open = new Set(state.tabs.map((tab) => tab.id));
    const closed = Object.keys(useStreams.getState().ofTab).filter((tabId) => !open.has(tabId));
    if (closed.length > 0) useStreams.getState().drop(closed);
  });
}

export const responseFeature: FeatureModule = {
  name: "response",
  start: dropClosedStreams,
  ResponseView,
  requestActions: [SendControl],
  dialogs: [SetVariableDialog],
  menu: {
    send: () => {
      const id = activeRequest();
      if (id) void sendTab(id);
    },
    send_and_save: () => {
      const id = activeRequest();
      if (id) void saveResponseTo(id);
    },
  },
};
