// `usePostmanAccount`: the Postman account steps of the import dialog. The API key
// lives here in memory only, for this import: it is never written anywhere.
import type { PostmanAccount } from "../../../core/contract";
import { defineStore } from "../../../stores/store";

export type AccountPhase = "key" | "pick" | "download";

export interface AccountState {
  phase: AccountPhase;
  key: string;
  connecting: boolean;
  error: string | null;
  account: PostmanAccount | null;
  selected: string[];
  // Set while an account import downloads.
  busy: boolean;
  progress: { done: number; total: number; name: string } | null;
  cancelled: boolean;
}

export const initialAccount = (): AccountState => ({
  phase: "key",
  key: "",
  connecting: false,
  error: null,
  account: null,
  selected: [],
  busy: false,
  progress: null,
  cancelled: false,
});

export const usePostmanAccount = defineStore<AccountState>(initialAccount);
