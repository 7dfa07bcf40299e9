// `useHistory`: the newest 1,000 entries of history, as the sidebar lists them.
import { coreApi } from "../../core/current";
import type { HistoryEntry } from "../../core/contract";
import { errorText } from "../../core/errors";
import { translate } from "../../i18n";
import { defineStore } from "../../stores/store";
import { useUi } from "../../stores/ui";

export const HISTORY_LIMIT = 1000;

interface HistoryState {
  entries: HistoryEntry[];
  // The ui store's historyVersion the list was loaded for, null before the first load.
  loadedFor: number | null;
  filter: string;
  // Entries being read to open them: a second click meanwhile is ignored.
  opening: number[];
  load(version: number): Promise<void>;
  remove(id: number): Promise<void>;
  clear(): Promise<void>;
  setFilter(filter: string): void;
  beginOpening(id: number): void;
  endOpening(id: number): void;
}

const initialHistory = () => ({ entries: [] as HistoryEntry[], loadedFor: null as number | null, filter: "", opening: [] as number[] });

export const useHistory = defineStore<HistoryState>((set, get) => ({
  ...initialHistory(),
  // A failed load leaves the list as it was.
  async load(version) {
    set({ loadedFor: version });
    try {
      const entries = await coreApi().historyList(HISTORY_LIMIT, null);
      if (get().loadedFor === version) set({ entries });
    } catch {
      // background read
    }
  },
  async remove(id) {
    try {
      await coreApi().historyDelete(id);
      set({ entries: get().entries.filter((entry) => entry.id !== id) });
    } catch (error) {
      useUi.getState().toast(translate("Cannot delete: {error}", { error: errorText(error) }), "error");
    }
  },
  async clear() {
    const answer = await useUi.getState().confirmWith({
      title: translate("Clear the request history?"),
      message: translate("All history entries and stored responses will be deleted."),
      buttons: [
        { label: translate("Cancel"), value: "cancel" },
        { label: translate("Clear"), value: "clear", kind: "danger" },
      ],
    });
    if (answer !== "clear") return;
    try {
      await coreApi().historyClear();
      set({ entries: [] });
      useUi.getState().set({ historyVersion: Date.now() });
    } catch (error) {
      useUi.getState().toast(errorText(error), "error");
    }
  },
  setFilter: (filter) => set({ filter }),
  beginOpening: (id) => set({ opening: [...get().opening, id] }),
  endOpening: (id) => set({ opening: get().opening.filter((other) => other !== id) }),
}));
