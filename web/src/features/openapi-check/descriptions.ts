// The kept descriptions per collection, asked once each; the cache is dropped, and
// its generation raised, whenever the workspace's collections change.
import { coreApi } from "../../core/current";
import { defineStore } from "../../stores/store";
import { useWorkspace } from "../../stores/workspace";
import { matchOperation } from "./operation";
import type { Description, FoundOperation } from "./types";

interface DescriptionsState {
  generation: number;
  byCollection: Record<string, Promise<Description | null>>;
  description(collectionId: string): Promise<Description | null>;
  forget(): void;
}

const isDescription = (value: unknown): value is Description =>
  typeof value === "object" && value !== null && Array.isArray((value as { operations?: unknown }).operations);

export const useDescriptions = defineStore<DescriptionsState>((set, get) => ({
  generation: 0,
  byCollection: {},
  description(collectionId) {
    const kept = get().byCollection[collectionId];
    if (kept) return kept;
    const asked = coreApi()
      .collectionOpenapi(collectionId)
      .then((answer) => (isDescription(answer) ? answer : null))
      .catch(() => null);
    set({ byCollection: { ...get().byCollection, [collectionId]: asked } });
    return asked;
  },
  forget: () => set({ byCollection: {}, generation: get().generation + 1 }),
}));

export function followCollections(): () => void {
  return useWorkspace.subscribe((state, before) => {
    if (state.collections !== before.collections) useDescriptions.getState().forget();
  });
}

export async function findOperation(collectionId: string | null, method: string, url: string): Promise<FoundOperation | null> {
  if (collectionId === null) return null;
  const schemas = await useDescriptions.getState().description(collectionId);
  if (!schemas) return null;
  const op = matchOperation(schemas, method, url);
  return op ? { collectionId, op, schemas } : null;
}
