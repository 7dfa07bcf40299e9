// The tabs across restarts: read back at start, written 400 ms after the last change.
import { coreApi } from "../../core/current";
import { debouncedWrite, registerFlush } from "../persist";
import { useWorkspace } from "../workspace";
import { restoreTabs, storedForm } from "./model/storedTabs";
import { defaultRequestData, normaliseRequest } from "./requestDocument";
import { useTabs } from "./store";

export const tabsKey = "tabs";

const write = debouncedWrite(400, async () => {
  const { tabs, activeId } = useTabs.getState();
  await coreApi().kvSet(tabsKey, JSON.stringify(storedForm(tabs, activeId)));
});

let stopKeeping: (() => void) | null = null;

function keepTabs(): void {
  stopKeeping?.();
  const unsubscribe = useTabs.subscribe((state, previous) => {
    if (state.tabs !== previous.tabs || state.activeId !== previous.activeId) write.schedule();
  });
  const unregister = registerFlush(() => write.flush());
  stopKeeping = () => {
    unsubscribe();
    unregister();
    write.cancel();
  };
}

// At start, after the workspace loaded; `restored` becomes true also when reading failed.
export async function restoreTabsAtStart(): Promise<void> {
  const text = await coreApi()
    .kvGet(tabsKey)
    .catch(() => null);
  const workspace = useWorkspace.getState();
  const stored = restoreTabs(text, {
    hasItem: (id) => id in workspace.items,
    hasCollection: (id) => id in workspace.collections,
    hasEnvironment: (id, isGlobal) =>
      isGlobal ? workspace.globals !== null : workspace.environments.some((e) => e.id === id),
    normaliseRequest,
    emptyRequest: defaultRequestData,
  });
  useTabs.getState().restore(stored);
  keepTabs();
}
