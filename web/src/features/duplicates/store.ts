// `useDuplicates`: each collection's groups of duplicates, and the pairs marked as not duplicates.
import type { DuplicateGroup } from "../../core/contract";
import { coreApi } from "../../core/current";
import { defineStore } from "../../stores/store";
import { useWorkspace } from "../../stores/workspace";
import { groupPairs, ignoredText, readIgnored } from "./pairs";

export const ignoredKey = "duplicates.ignored";

interface DuplicatesState {
  groups: Record<string, DuplicateGroup[] | undefined>;
  ignored: ReadonlySet<string>;
  load(collectionId: string): Promise<void>;
  ignore(pairs: string[]): Promise<void>;
  unignore(pairs: string[]): Promise<void>;
}

const api = () => coreApi();

export const useDuplicates = defineStore<DuplicatesState>((set, get) => {
  const save = async (ignored: Set<string>) => {
    set({ ignored });
    const items = useWorkspace.getState().items;
    await api().kvSet(ignoredKey, ignoredText(ignored, (id) => id in items));
  };
  return {
    groups: {},
    ignored: new Set(),
    // A failure of the core's search shows as no groups.
    async load(collectionId) {
      const [groups, stored] = await Promise.all([api().findDuplicates(collectionId).catch(() => []), api().kvGet(ignoredKey).catch(() => null)]);
      set({ groups: { ...get().groups, [collectionId]: groups }, ignored: readIgnored(stored) });
    },
    ignore: (pairs) => save(new Set([...get().ignored, ...pairs])),
    unignore(pairs) {
      const dropped = new Set(pairs);
      return save(new Set([...get().ignored].filter((pair) => !dropped.has(pair))));
    },
  };
});

export const pairsOfGroups = (groups: DuplicateGroup[]) => groups.flatMap(groupPairs);
