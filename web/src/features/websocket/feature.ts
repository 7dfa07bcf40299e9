import { activeTab, useTabs } from "../../stores/tabs";
import type { FeatureModule } from "../../ui/feature";
import { socketSendCommand } from "./actions";
import { MessagePanel } from "./MessagePanel";
import { SocketBar } from "./SocketBar";
import { SocketLog } from "./SocketLog";
import { useSockets } from "./store";

// The active tab when it is a WebSocket request.
function activeSocketTab(): string | null {
  const tab = activeTab(useTabs.getState());
  if (tab?.kind !== "request" || tab.draft.protocol !== "websocket") return null;
  return tab.id;
}

// A closed tab's socket closes with 1001 and its session goes.
function dropClosedTabs() {
  useTabs.subscribe((state, previous) => {
    if (state.tabs === previous.tabs) return;
    const open = new Set(state.tabs.map((tab) => tab.id));
    for (const tabId of Object.keys(useSockets.getState().sessions)) if (!open.has(tabId)) useSockets.getState().dropTab(tabId);
  });
}

export const websocketFeature: FeatureModule = {
  name: "websocket",
  start: dropClosedTabs,
  socketViews: { UrlBar: SocketBar, MessagePanel, Log: SocketLog },
  menu: {
    send: () => {
      const id = activeSocketTab();
      if (id) socketSendCommand(id);
    },
  },
};
