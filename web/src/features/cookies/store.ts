// The cookies dialog: where it was opened, its filter and the form being edited.
import { defineStore } from "../../stores/store";
import type { JarCookie } from "../../stores/cookies";

export interface CookieForm {
  cookie: JarCookie;
  original: JarCookie | null;
  openedAt: number;
}

export interface CookiesDialogState {
  filter: string;
  domain: string | null;
  form: CookieForm | null;
  saving: boolean;
  set(change: Partial<Omit<CookiesDialogState, "set">>): void;
}

export const initialCookiesDialog = () => ({ filter: "", domain: null, form: null, saving: false });

export const useCookiesDialog = defineStore<CookiesDialogState>((set) => ({
  ...initialCookiesDialog(),
  set: (change) => set(change),
}));
