// `useVault`: the secrets of this computer, read once at start and written whole after every change.
import { coreApi } from "../../core/current";
import { defineStore } from "../store";
import { readVault, vaultText, type Secrets } from "./document";
import { latestWrite } from "./latestWrite";

export const vaultKey = "vault";

export interface VaultState {
  secrets: Secrets;
  loaded: boolean;
  load(): Promise<void>;
  set(name: string, value: string): Promise<void>;
  unset(name: string): Promise<void>;
}

const writeVault = latestWrite((text) => coreApi().kvSet(vaultKey, text));

export const useVault = defineStore<VaultState>((set, get) => ({
  secrets: new Map(),
  loaded: false,
  async load() {
    const text = await coreApi()
      .kvGet(vaultKey)
      .catch(() => null);
    set({ secrets: readVault(text), loaded: true });
  },
  set(name, value) {
    const secrets = new Map(get().secrets);
    secrets.set(name, value);
    set({ secrets });
    return writeVault(vaultText(secrets));
  },
  unset(name) {
    const secrets = new Map(get().secrets);
    secrets.delete(name);
    set({ secrets });
    return writeVault(vaultText(secrets));
  },
}));
