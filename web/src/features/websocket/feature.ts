import { activeTab, useTabs } from "../../stores/tabs";
import type { FeatureModule } from "../../ui/feature";
import { socketSendCommand } from "./actions";
import { lazyView } from "../../ui/lazyView";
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

const socketViews = {
  UrlBar: lazyView(() => import("./SocketBar").then((module) => module.SocketBar)),
  MessagePanel: lazyView(() => import("./MessagePanel").then((module) => module.MessagePanel)),
  Log: lazyView(() => import("./SocketLog").then((module) => module.SocketLog)),
};

export const websocketFeature: FeatureModule = {
  name: "websocket",
  start: dropClosedTabs,
  // Fetched beside the start-up reads: a request turned into a WebSocket one draws them at once.
  load: () => Promise.all(Object.values(socketViews).map((view) => view.preload())).then(() => undefined),
  socketViews,
  menu: {
    send: () => {
      const id = activeSocketTab();
      if (id) socketSendCommand(id);
    },
  },
};
