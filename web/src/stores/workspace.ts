// `useWorkspace`: the tree of collections, folders and requests, and the environments.
import { coreApi } from "../core/current";
import type { CollectionRow, Environment, ItemRow, Workspace } from "../core/contract";
import { defineStore } from "./store";

export interface WorkspaceData {
  ready: boolean;
  collections: Record<string, CollectionRow>;
  collectionOrder: string[];
  items: Record<string, ItemRow>;
  // Parent key ("c:" + collection id at the top level, else the folder id) -> child ids by sort.
  children: Record<string, string[]>;
  environments: Environment[];
  globals: Environment | null;
  activeEnvId: string | null;
  expanded: Record<string, true>;
  selectedId: string | null;
  renamingId: string | null;
}

export interface WorkspaceState extends WorkspaceData {
  load(): Promise<void>;
  apply(workspace: Workspace): void;
  setItems(rows: ItemRow[]): void;
  upsertItem(row: ItemRow): void;
  removeItem(id: string): void;
  upsertCollection(row: CollectionRow): void;
  removeCollection(id: string): void;
  setCollectionOrder(ids: string[]): void;
  upsertEnvironment(environment: Environment): void;
  removeEnvironment(id: string): void;
  setActiveEnv(id: string | null): void;
  toggle(id: string): void;
  setExpanded(id: string, open: boolean): void;
  // The expanded nodes as the stored ui state names them, in place of the current ones.
  restoreExpanded(ids: string[]): void;
  expandTo(itemId: string): void;
  collapseAll(): void;
  select(id: string | null): void;
  startRename(id: string | null): void;
}

export const parentKey = (item: Pick<ItemRow, "collectionId" | "parentId">) => item.parentId ?? `c:${item.collectionId}`;

export function childrenOf(items: Record<string, ItemRow>): Record<string, string[]> {
  const children: Record<string, string[]> = {};
  const rows = Object.values(items).sort((a, b) => a.sort - b.sort);
  for (const row of rows) (children[parentKey(row)] ??= []).push(row.id);
  return children;
}

function byId<T extends { id: string }>(rows: T[]): Record<string, T> {
  return Object.fromEntries(rows.map((row) => [row.id, row]));
}

function collectionOrderOf(collections: Record<string, CollectionRow>): string[] {
  return Object.values(collections)
    .sort((a, b) => a.sort - b.sort)
    .map((row) => row.id);
}

export const useWorkspace = defineStore<WorkspaceState>((set, get) => {
  const withItems = (items: Record<string, ItemRow>) => set({ items, children: childrenOf(items) });
  const descendants = (id: string) => descendantsOf(id, get().children);

  return {
    ready: false,
    collections: {},
    collectionOrder: [],
    items: {},
    children: {},
    environments: [],
    globals: null,
    activeEnvId: null,
    expanded: {},
    selectedId: null,
    renamingId: null,

    async load() {
      get().apply(await coreApi().loadWorkspace());
      set({ ready: true });
    },
    apply({ collections, items, environments }) {
      const others = environments.filter((environment) => !environment.isGlobal);
      const active = get().activeEnvId;
      const collectionMap = byId(collections);
      const itemMap = byId(items);
      set({
        collections: collectionMap,
        collectionOrder: collectionOrderOf(collectionMap),
        items: itemMap,
        children: childrenOf(itemMap),
        environments: others,
        globals: environments.find((environment) => environment.isGlobal) ?? null,
        activeEnvId: others.some((environment) => environment.id === active) ? active : null,
      });
    },
    setItems: (rows) => withItems(byId(rows)),
    upsertItem: (row) => withItems({ ...get().items, [row.id]: row }),
    removeItem(id) {
      const items = { ...get().items };
      for (const gone of descendants(id)) delete items[gone];
      withItems(items);
    },
    upsertCollection(row) {
      const { collections, collectionOrder } = get();
      set({
        collections: { ...collections, [row.id]: row },
        collectionOrder: collectionOrder.includes(row.id) ? collectionOrder : [...collectionOrder, row.id],
      });
    },
    removeCollection(id) {
      const { [id]: _gone, ...collections } = get().collections;
      const items = Object.fromEntries(Object.entries(get().items).filter(([, row]) => row.collectionId !== id));
      set({ collections, collectionOrder: get().collectionOrder.filter((other) => other !== id) });
      withItems(items);
    },
    setCollectionOrder: (ids) => set({ collectionOrder: ids }),
    upsertEnvironment(environment) {
      if (environment.isGlobal) return set({ globals: environment });
      const list = get().environments;
      const at = list.findIndex((other) => other.id === environment.id);
      set({ environments: at < 0 ? [...list, environment] : list.map((other, index) => (index === at ? environment : other)) });
    },
    removeEnvironment(id) {
      set({
        environments: get().environments.filter((environment) => environment.id !== id),
        activeEnvId: get().activeEnvId === id ? null : get().activeEnvId,
      });
    },
    setActiveEnv: (id) => set({ activeEnvId: id }),
    toggle: (id) => get().setExpanded(id, !get().expanded[id]),
    setExpanded(id, open) {
      const { [id]: _was, ...rest } = get().expanded;
      set({ expanded: open ? { ...rest, [id]: true } : rest });
    },
    expandTo(itemId) {
      const item = get().items[itemId];
      if (!item) return;
      const expanded: Record<string, true> = { ...get().expanded, [item.collectionId]: true };
      for (const id of ancestorsOf(itemId, get().items).slice(1)) expanded[id] = true;
      set({ expanded });
    },
    restoreExpanded: (ids) => set({ expanded: Object.fromEntries(ids.map((id) => [id, true as const])) }),
    collapseAll: () => set({ expanded: {} }),
    select: (id) => set({ selectedId: id }),
    startRename: (id) => set({ renamingId: id }),
  };
});

// The item itself, then its parents up to the top.
export function ancestorsOf(itemId: string, items: Record<string, ItemRow> = useWorkspace.getState().items): string[] {
  const chain: string[] = [];
  for (let id: string | null = itemId; id && items[id]; id = items[id].parentId) chain.push(id);
  return chain;
}

// The id and, depth first, every id under it.
export function descendantsOf(id: string, children: Record<string, string[]> = useWorkspace.getState().children): string[] {
  return [id, ...(children[id] ?? []).flatMap((child) => descendantsOf(child, children))];
}

// The collection's name, then the folder names from the top down.
export function namePathOf(collectionId: string, parentId: string | null): string[] {
  const { collections, items } = useWorkspace.getState();
  const folders = parentId ? ancestorsOf(parentId, items).reverse().map((id) => items[id].name) : [];
  return [collections[collectionId]?.name ?? "", ...folders];
}

export function activeEnvironment(): Environment | null {
  const { environments, activeEnvId } = useWorkspace.getState();
  return environments.find((environment) => environment.id === activeEnvId) ?? null;
}
