// The tree's rows, made fresh whenever the parts of the store they come from change.
import { useMemo } from "react";
import { useWorkspace } from "../../../stores/workspace";
import { buildTreeRows, type TreeRow } from "../model/treeRows";

export function useTreeRows(): TreeRow[] {
  const { collections, collectionOrder, items, children, expanded } = useWorkspace((s) => ({
    collections: s.collections,
    collectionOrder: s.collectionOrder,
    items: s.items,
    children: s.children,
    expanded: s.expanded,
  }));
  return useMemo(
    () => buildTreeRows({ collections, collectionOrder, items, children, expanded }),
    [collections, collectionOrder, items, children, expanded],
  );
}
