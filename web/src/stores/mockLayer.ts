// The running mock servers' override variables, by collection: while a server runs
// with an override and a port, that variable resolves to the server's address
// above the environment, and the request editor shows where its request goes.
// The mock servers' feature keeps this store; the scopes and the editor read it.
import { defineStore } from "./store";

export interface MockOverride {
  // The variable the server's address replaces.
  variable: string;
  // The server's local address: "http://localhost:" and its port.
  address: string;
  recording: boolean;
}

export interface MockLayerState {
  overrides: Record<string, MockOverride>;
  setOverride(collectionId: string, override: MockOverride | null): void;
}

export const useMockLayer = defineStore<MockLayerState>((set, get) => ({
  overrides: {},
  setOverride(collectionId, override) {
    const { [collectionId]: _previous, ...rest } = get().overrides;
    set({ overrides: override ? { ...rest, [collectionId]: override } : rest });
  },
}));

// The collection's mock entry as a scope's `mock` map, or null.
export function mockVariables(collectionId: string | null, overrides: Record<string, MockOverride> = useMockLayer.getState().overrides): Record<string, string> | null {
  const override = collectionId ? overrides[collectionId] : undefined;
  return override ? { [override.variable]: override.address } : null;
}
