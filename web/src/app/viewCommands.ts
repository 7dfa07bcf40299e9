// The commands that only change the page's own state: the sidebar, the layout,
// the tree, the zoom, the active tab and the URL field's focus.
import { useSettings, zoomStep } from "../stores/settings";
import { useTabs } from "../stores/tabs";
import { useUi } from "../stores/ui";
import { useWorkspace } from "../stores/workspace";

const settings = () => useSettings.getState();

export function activateTabAt(index: number): void {
  const { tabs, activate } = useTabs.getState();
  if (tabs[index]) activate(tabs[index].id);
}

// The next or previous tab, wrapping around.
export function cycleTabs(step: 1 | -1): void {
  const { tabs, activeId } = useTabs.getState();
  if (tabs.length === 0) return;
  const at = tabs.findIndex((tab) => tab.id === activeId);
  activateTabAt((at + step + tabs.length) % tabs.length);
}

export const viewCommands: Record<string, () => void> = {
  toggle_sidebar: () => settings().update({ sidebarHidden: !settings().sidebarHidden }),
  toggle_layout: () => settings().update({ layout: settings().layout === "side" ? "stack" : "side" }),
  collapse_all: () => useWorkspace.getState().collapseAll(),
  zoom_in: () => settings().update({ zoom: zoomStep(settings().zoom, 1) }),
  zoom_out: () => settings().update({ zoom: zoomStep(settings().zoom, -1) }),
  zoom_reset: () => settings().update({ zoom: 1 }),
  next_tab: () => cycleTabs(1),
  prev_tab: () => cycleTabs(-1),
  focus_url: () => useUi.getState().set({ focusUrl: Date.now() }),
};
