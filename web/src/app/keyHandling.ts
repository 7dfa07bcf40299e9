// What one key press does, in the order the keys are considered: Ctrl+Tab cycles the
// tabs, mod with a digit picks a tab, then the shortcut table. Dialogs block them,
// except the palette's key and zoom; the palette itself blocks all but those.
import { useUi } from "../stores/ui";
import { isMac } from "../ui/shortcuts";
import { shortcutCommand } from "./shortcutKeys";
import { paletteDialog } from "./palette/Palette";

type KeyFields = Pick<KeyboardEvent, "code" | "ctrlKey" | "metaKey" | "shiftKey" | "altKey">;

export interface KeyContext {
  modalOpen: boolean;
  paletteOpen: boolean;
  tabCount: number;
  mac?: boolean;
}

export type KeyAction = { kind: "cycle"; step: 1 | -1 } | { kind: "tab"; index: number } | { kind: "command"; id: string };

const zoomCommands = new Set(["zoom_in", "zoom_out", "zoom_reset"]);
export const isZoom = (id: string) => zoomCommands.has(id);

export function keyAction(event: KeyFields, { modalOpen, paletteOpen, tabCount, mac = isMac() }: KeyContext): KeyAction | null {
  if (event.code === "Tab" && event.ctrlKey && !event.altKey && !event.metaKey) return modalOpen ? null : { kind: "cycle", step: event.shiftKey ? -1 : 1 };
  if (!(mac ? event.metaKey : event.ctrlKey)) return null;
  const digit = /^Digit([1-9])$/.exec(event.code);
  if (digit && !event.shiftKey && !event.altKey) {
    if (modalOpen) return null;
    const index = digit[1] === "9" ? tabCount - 1 : Number(digit[1]) - 1;
    return index >= 0 && index < tabCount ? { kind: "tab", index } : null;
  }
  const id = shortcutCommand(event, mac);
  if (!id) return null;
  return (!modalOpen && !paletteOpen) || id === "search" || isZoom(id) ? { kind: "command", id } : null;
}

// A menu choice runs unless a dialog is open; settings and zoom run always.
export const menuAllowed = (id: string, modalOpen: boolean) => !modalOpen || id === "settings" || isZoom(id);

// Any dialog but the palette, and the confirmation, the prompt and the settings.
export function modalOpen(): boolean {
  const ui = useUi.getState();
  return ui.settingsOpen || ui.confirm !== null || ui.prompt !== null || Object.keys(ui.dialogs).some((name) => name !== paletteDialog);
}

export const paletteOpen = () => Boolean(useUi.getState().dialogs[paletteDialog]);
