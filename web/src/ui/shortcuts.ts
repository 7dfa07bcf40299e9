// The keyboard shortcuts: physical key codes with `mod` (Ctrl, or Command on macOS).
import { deferText, t } from "../i18n";

export interface Shortcut {
  code: string;
  shift?: boolean;
  alt?: boolean;
  command: string;
  label: string;
  keypad?: boolean;
}

export const shortcuts: Shortcut[] = [
  { code: "Enter", command: "send", label: deferText("Send the request") },
  { code: "Enter", alt: true, command: "send_and_save", label: deferText("Send and save…") },
  { code: "KeyS", command: "save", label: deferText("Save") },
  { code: "KeyK", command: "search", label: deferText("Search requests and commands") },
  { code: "KeyP", command: "search", label: deferText("Search requests and commands") },
  { code: "KeyT", command: "new_request", label: deferText("New request") },
  { code: "KeyN", shift: true, command: "new_collection", label: deferText("New collection") },
  { code: "KeyW", command: "close_tab", label: deferText("Close the tab") },
  { code: "KeyO", command: "import", label: deferText("Import…") },
  { code: "KeyL", command: "focus_url", label: deferText("Edit the URL") },
  { code: "KeyL", alt: true, command: "toggle_layout", label: deferText("Response below or beside") },
  { code: "KeyC", shift: true, command: "copy_curl", label: deferText("Copy as cURL") },
  { code: "KeyC", alt: true, command: "toggle_console", label: deferText("Show or hide the console") },
  { code: "KeyF", shift: true, command: "replace", label: deferText("Find and replace") },
  { code: "Comma", command: "settings", label: deferText("Settings") },
  { code: "Backslash", command: "toggle_sidebar", label: deferText("Show or hide the sidebar") },
  { code: "BracketRight", shift: true, command: "next_tab", label: deferText("Next tab") },
  { code: "BracketLeft", shift: true, command: "prev_tab", label: deferText("Previous tab") },
  { code: "Equal", command: "zoom_in", label: deferText("Zoom in") },
  { code: "Equal", shift: true, command: "zoom_in", label: deferText("Zoom in") },
  { code: "NumpadAdd", command: "zoom_in", label: deferText("Zoom in"), keypad: true },
  { code: "Minus", command: "zoom_out", label: deferText("Zoom out") },
  { code: "NumpadSubtract", command: "zoom_out", label: deferText("Zoom out"), keypad: true },
  { code: "Digit0", command: "zoom_reset", label: deferText("Actual size") },
  { code: "Numpad0", command: "zoom_reset", label: deferText("Actual size"), keypad: true },
];

export const isMac = () => /mac/i.test(navigator.platform);

const keyNames: Record<string, [string, string]> = {
  Enter: ["↵", "Enter"],
  Comma: [",", ","],
  Backslash: ["\\", "\\"],
  BracketRight: ["]", "]"],
  BracketLeft: ["[", "["],
  Equal: ["=", "="],
  Minus: ["−", "−"],
};

export function shortcutText({ code, shift, alt }: Pick<Shortcut, "code" | "shift" | "alt">, mac = isMac()): string {
  const key = keyNames[code]?.[mac ? 0 : 1] ?? code.replace(/^(Key|Digit)/, "");
  if (mac) return `⌘${alt ? "⌥" : ""}${shift ? "⇧" : ""}${key}`;
  return `Ctrl+${alt ? "Alt+" : ""}${shift ? "Shift+" : ""}${key}`;
}

export interface ShortcutListRow {
  keys: string[];
  label: string;
}

// One row per command in the order of the table, then the fixed rows; labels translated.
export function shortcutList(mac = isMac()): ShortcutListRow[] {
  const rows = new Map<string, ShortcutListRow>();
  for (const shortcut of shortcuts) {
    if (shortcut.keypad || (shortcut.code === "Equal" && shortcut.shift)) continue;
    const row = rows.get(shortcut.command) ?? { keys: [], label: t(shortcut.label) };
    row.keys.push(shortcutText(shortcut, mac));
    rows.set(shortcut.command, row);
  }
  const tab = mac ? "⌃Tab" : "Ctrl+Tab";
  rows.get("next_tab")?.keys.push(tab);
  rows.get("prev_tab")?.keys.push(mac ? "⌃⇧Tab" : "Ctrl+Shift+Tab");
  const mod = mac ? "⌘" : "Ctrl+";
  const altSign = mac ? "⌥" : "Alt+";
  const list = [...rows.values()];
  list.push({ keys: [`${mod}1…9`], label: t("Go to tab") });
  list.push({ keys: [`${mod}F`], label: t("Find in an editor, the response or variables") });
  list.push({ keys: [`${altSign}↓`, `${altSign}↑`], label: t("Next or previous difference in a comparison") });
  if (!mac) list.push({ keys: ["F11"], label: t("Toggle full screen") });
  return list;
}
