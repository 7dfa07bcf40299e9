// Key presses to command ids by the shortcut table; `mod` is Ctrl, or Command on macOS.
import { isMac, shortcuts } from "../ui/shortcuts";

export function shortcutCommand(event: Pick<KeyboardEvent, "code" | "ctrlKey" | "metaKey" | "shiftKey" | "altKey">, mac = isMac()): string | null {
  if (!(mac ? event.metaKey : event.ctrlKey)) return null;
  const match = shortcuts.find((entry) => entry.code === event.code && Boolean(entry.shift) === event.shiftKey && Boolean(entry.alt) === event.altKey);
  return match?.command ?? null;
}

// A key press can also arrive as the native menu's accelerator: a command that comes
// by the other way within the window is that same press and is dropped. Two choices
// by the same way (two presses, two menu picks) both run.
export type CommandSource = "key" | "menu";

export function dropRepeats(windowMs = 500, now = () => performance.now()): (id: string, source: CommandSource) => boolean {
  let last: { id: string; source: CommandSource; at: number } | null = null;
  return (id, source) => {
    const at = now();
    const echo = last !== null && last.id === id && last.source !== source && at - last.at < windowMs;
    last = { id, source, at };
    return !echo;
  };
}
