// `useUi`: which section, dialog, menu and toast is shown.
import { errorText } from "../core/errors";
import { translate } from "../i18n";
import { defineStore } from "./store";
import type { SettingsTab } from "./settings";
import { useSettings } from "./settings";

export type Section = "collections" | "environments" | "history" | "load";
export const sections: Section[] = ["collections", "history", "environments", "load"];

export type ToastKind = "info" | "success" | "error";
export interface Toast {
  id: string;
  text: string;
  kind: ToastKind;
  action?: { label: string; run: () => void };
}

export interface ConfirmButton {
  label: string;
  value: string;
  kind?: "primary" | "danger";
}
export interface ConfirmRequest {
  title: string;
  message: string;
  buttons: ConfirmButton[];
}
export type OpenConfirm = ConfirmRequest & { answer: (value: string) => void };

export interface PromptRequest {
  title: string;
  value?: string;
  label?: string;
  placeholder?: string;
  okLabel?: string;
  option?: { label: string; checked: boolean };
}
export type PromptAnswer = { value: string; checked: boolean } | null;
export type OpenPrompt = PromptRequest & { answer: (result: PromptAnswer) => void };

export type MenuItem =
  | { label: string; icon?: string; shortcut?: string; checked?: boolean; disabled?: boolean; danger?: boolean; onSelect: () => void }
  | { separator: true }
  | { heading: string };
export interface OpenMenu {
  x: number;
  y: number;
  items: MenuItem[];
  minWidth?: number;
  align?: "right";
}
export type MenuAnchor = { clientX: number; clientY: number } | { left: number; bottom: number };

// The dialogs' fields stay open-ended: each feature keeps its own under its own name.
export interface UiState {
  section: Section;
  settingsOpen: boolean;
  confirm: OpenConfirm | null;
  prompt: OpenPrompt | null;
  menu: OpenMenu | null;
  toasts: Toast[];
  dropActive: boolean;
  focusUrl: number;
  historyVersion: number;
  dialogs: Record<string, unknown>;
  set(change: Partial<Omit<UiState, "set">>): void;
  openSettings(tab?: SettingsTab): void;
  openDialog(name: string, value: unknown): void;
  closeDialog(name: string): void;
  confirmWith(request: ConfirmRequest): Promise<string>;
  promptFor(request: PromptRequest): Promise<string | null>;
  promptWithOption(request: PromptRequest): Promise<{ value: string; checked: boolean } | null>;
  toast(text: string, kind?: ToastKind, ms?: number, action?: Toast["action"]): void;
  dismissToast(id: string): void;
  openMenu(anchor: MenuAnchor, items: MenuItem[], options?: { minWidth?: number; align?: "right" }): void;
}

// What a closed confirmation answers: the "cancel" button, else the first one.
export function dismissValue(buttons: ConfirmButton[]): string {
  return buttons.find((button) => button.value === "cancel")?.value ?? buttons[0]?.value ?? "cancel";
}

export const useUi = defineStore<UiState>((set, get) => ({
  section: "collections",
  settingsOpen: false,
  confirm: null,
  prompt: null,
  menu: null,
  toasts: [],
  dropActive: false,
  focusUrl: 0,
  historyVersion: 0,
  dialogs: {},
  set: (change) => set(change),
  openSettings(tab) {
    if (tab) useSettings.getState().update({ settingsTab: tab });
    set({ settingsOpen: true });
  },
  openDialog: (name, value) => set({ dialogs: { ...get().dialogs, [name]: value } }),
  closeDialog(name) {
    const { [name]: _closed, ...rest } = get().dialogs;
    set({ dialogs: rest });
  },
  confirmWith: (request) =>
    new Promise((resolve) =>
      set({
        confirm: {
          ...request,
          answer: (value) => {
            set({ confirm: null });
            resolve(value);
          },
        },
      }),
    ),
  promptWithOption: (request) =>
    new Promise((resolve) =>
      set({
        prompt: {
          ...request,
          answer: (result) => {
            set({ prompt: null });
            resolve(result);
          },
        },
      }),
    ),
  async promptFor(request) {
    const result = await get().promptWithOption({ ...request, option: undefined });
    return result ? result.value : null;
  },
  toast(text, kind = "info", ms, action) {
    const toast: Toast = { id: crypto.randomUUID(), text, kind, action };
    set({ toasts: [...get().toasts.slice(-3), toast] });
    setTimeout(() => get().dismissToast(toast.id), ms ?? (kind === "error" ? 6000 : 3200));
  },
  dismissToast: (id) => {
    const toasts = get().toasts;
    if (toasts.some((toast) => toast.id === id)) set({ toasts: toasts.filter((toast) => toast.id !== id) });
  },
  openMenu(anchor, items, options = {}) {
    const [x, y] = "clientX" in anchor ? [anchor.clientX, anchor.clientY] : [anchor.left, anchor.bottom + 4];
    set({ menu: { x, y, items, ...options } });
  },
}));

// Runs a user action; a failure becomes an error toast from the template's "{error}".
export async function withErrorToast<T>(template: string, task: () => Promise<T>): Promise<T | undefined> {
  try {
    return await task();
  } catch (error) {
    useUi.getState().toast(translate(template, { error: errorText(error) }), "error");
    return undefined;
  }
}

export { errorText };
