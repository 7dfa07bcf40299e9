// `useLoadTests`: the saved load test of each collection and folder (kv "load.tests").
import { coreApi } from "../../core/current";
import { errorText } from "../../core/errors";
import { t } from "../../i18n";
import { debouncedWrite, registerFlush } from "../../stores/persist";
import { defineStore } from "../../stores/store";
import { useUi } from "../../stores/ui";
import { useWorkspace } from "../../stores/workspace";
import { defaultLoadSettings, targetKey, type LoadSettings } from "./settings";

export const loadTestsKey = "load.tests";
const saveDelayMs = 400;

export interface LoadTarget {
  collectionId: string;
  folderId: string | null;
}

interface LoadTestsState {
  loaded: boolean;
  // The last read failed: nothing is written over what the store holds.
  failed: boolean;
  settings: Record<string, LoadSettings>;
  reading: Promise<boolean> | null;
  loadLoadSettings(): Promise<boolean>;
  updateLoadSettings(target: LoadTarget, patch: Partial<LoadSettings>): void;
  flushLoadSettings(): Promise<void>;
}

const initialLoadTests = () => ({ loaded: false, failed: false, settings: {} as Record<string, LoadSettings>, reading: null });

const notReadable = () => new Error(t("The load test settings could not be loaded."));

function readStored(text: string | null): Record<string, LoadSettings> {
  if (text === null) return {};
  const value: unknown = JSON.parse(text);
  if (value === null || typeof value !== "object" || Array.isArray(value)) throw notReadable();
  return value as Record<string, LoadSettings>;
}

export function loadSettingsOf(settings: Record<string, LoadSettings>, target: LoadTarget): LoadSettings {
  const stored = settings[targetKey(target.collectionId, target.folderId)];
  return { ...defaultLoadSettings(useWorkspace.getState().activeEnvId), ...stored };
}

export const useLoadTests = defineStore<LoadTestsState>((set, get) => {
  const writer = debouncedWrite(saveDelayMs, async () => {
    if (!get().loaded) return;
    try {
      await coreApi().kvSet(loadTestsKey, JSON.stringify(get().settings));
    } catch (error) {
      useUi.getState().toast(t("Cannot save the load test: {error}", { error: errorText(error) }), "error");
    }
  });
  registerFlush(() => writer.flush());

  const read = async (): Promise<boolean> => {
    try {
      const stored = readStored(await coreApi().kvGet(loadTestsKey));
      const changed = Object.keys(get().settings).length > 0;
      set({ settings: { ...stored, ...get().settings }, loaded: true, failed: false, reading: null });
      if (changed) writer.schedule();
      return true;
    } catch (error) {
      set({ failed: true, reading: null });
      useUi.getState().toast(t("Cannot load the load tests: {error}", { error: errorText(error) }), "error");
      return false;
    }
  };

  return {
    ...initialLoadTests(),
    loadLoadSettings() {
      if (get().loaded) return Promise.resolve(true);
      const reading = get().reading ?? read();
      set({ reading });
      return reading;
    },
    updateLoadSettings(target, patch) {
      const key = targetKey(target.collectionId, target.folderId);
      set({ settings: { ...get().settings, [key]: { ...loadSettingsOf(get().settings, target), ...patch } } });
      writer.schedule();
    },
    flushLoadSettings: () => writer.flush(),
  };
});
