// The page's store pattern: a zustand vanilla store (read, one-level merge set,
// subscribe with a remover) behind a selector hook that compares shallowly.
import { createStore, useStore, type StateCreator, type StoreApi } from "zustand";
import { useShallow } from "zustand/react/shallow";

export type Store<T> = StoreApi<T> & {
  <U = T>(selector?: (state: T) => U): U;
  // Back to the initial state (operations stay).
  reset(): void;
};

const everyStore = new Set<Store<never>>();

export function defineStore<T extends object>(create: StateCreator<T, [], []>): Store<T> {
  const api = createStore<T>()(create);
  const initial = api.getState();
  const useSelected = <U = T>(selector: (state: T) => U = (state) => state as unknown as U) =>
    useStore(api, useShallow(selector));
  const store = Object.assign(useSelected, api, { reset: () => api.setState(initial, true) }) as Store<T>;
  everyStore.add(store as Store<never>);
  return store;
}

// Tests start every store from its initial state.
export function resetAllStores(): void {
  for (const store of everyStore) store.reset();
}
