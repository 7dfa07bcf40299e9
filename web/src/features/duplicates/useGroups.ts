// A collection's groups, read again whenever the workspace's items change, split into shown and hidden.
import { useEffect } from "react";
import type { DuplicateGroup } from "../../core/contract";
import { useWorkspace } from "../../stores/workspace";
import { isShown } from "./pairs";
import { useDuplicates } from "./store";

export function useGroups(collectionId: string): { groups: DuplicateGroup[] | undefined; shown: DuplicateGroup[] } {
  const items = useWorkspace((state) => state.items);
  useEffect(() => {
    void useDuplicates.getState().load(collectionId);
  }, [collectionId, items]);
  const { groups, ignored } = useDuplicates((state) => ({ groups: state.groups[collectionId], ignored: state.ignored }));
  return { groups, shown: (groups ?? []).filter((group) => isShown(group, ignored)) };
}

export const useShownCount = (collectionId: string) => useGroups(collectionId).shown.length;
