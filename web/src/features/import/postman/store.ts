// `usePostmanAccount`: the Postman account steps of the import dialog. The API key
// lives here in memory only, for this import: it is never written anywhere.
import type { ImportAnswer, PostmanAccount, PostmanPick } from "../../../core/contract";
import { coreApi } from "../../../core/current";
import { errorText } from "../../../core/errors";
import { t } from "../../../i18n";
import { defineStore } from "../../../stores/store";
import { firstSelection, selectedPicks, workspacePicks, type WorkspacePicks } from "./picks";

export type AccountPhase = "key" | "pick" | "download";

interface AccountData {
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

export interface AccountState extends AccountData {
  // Forgets the key and everything the account steps showed.
  forget(): void;
  setKey(key: string): void;
  select(selected: string[]): void;
  changeKey(): void;
  connect(): Promise<void>;
  // Downloads the selected picks: the import's answer, or null when nothing ran or it failed.
  download(): Promise<ImportAnswer | null>;
  cancelDownload(): void;
}

const initialAccount = (): AccountData => ({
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

export const accountPicks = (account: PostmanAccount | null): WorkspacePicks[] => (account ? workspacePicks(account, t("Globals")) : []);

// What a download would fetch: nothing while one runs.
export const picksToDownload = (state: AccountData): PostmanPick[] => (state.busy ? [] : selectedPicks(accountPicks(state.account), state.selected));

export const usePostmanAccount = defineStore<AccountState>((set, get) => ({
  ...initialAccount(),
  forget: () => set(initialAccount()),
  setKey: (key) => set({ key }),
  select: (selected) => set({ selected }),
  changeKey: () => set({ phase: "key", account: null, selected: [], error: null }),
  async connect() {
    const { key, connecting } = get();
    if (connecting || key.trim() === "") return;
    set({ connecting: true, error: null });
    try {
      const account = await coreApi().postmanAccount(key);
      set({ account, phase: "pick", connecting: false, selected: firstSelection(accountPicks(account)) });
    } catch (error) {
      set({ connecting: false, error: errorText(error) });
    }
  },
  async download() {
    const picks = picksToDownload(get());
    if (picks.length === 0) return null;
    const key = get().key;
    set({ busy: true, phase: "download", progress: null, cancelled: false, error: null });
    try {
      const answer = await coreApi().postmanImport(key, picks, (progress) => set({ progress }));
      set({ key: "", busy: false, phase: "pick", progress: null });
      return answer;
    } catch (error) {
      set({ busy: false, phase: "pick", progress: null, error: get().cancelled ? null : errorText(error) });
      return null;
    }
  },
  cancelDownload() {
    set({ cancelled: true });
    void coreApi().postmanImportCancel().catch(() => {});
  },
}));
