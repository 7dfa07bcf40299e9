// Key presses to command ids by the shortcut table; `mod` is Ctrl, or Command on macOS.
import { isMac, shortcuts } from "../ui/shortcuts";

export function shortcutCommand(event: Pick<KeyboardEvent, "code" | "ctrlKey" | "metaKey" | "shiftKey" | "altKey">, mac = isMac()): string | null {
  if (!(mac ? event.metaKey : event.ctrlKey)) return null;
  const match = shortcuts.find((entry) => entry.code === event.code && Boolean(entry.shift) === event.shiftKey && Boolean(entry.alt) === event.altKey);
  return match?.command ?? null;
}

// A key press can also arrive as the native menu's accelerator: the second
// run of one command within the window is dropped.
export function dropRepeats(windowMs = 500, now = () => performance.now()): (id: string) => boolean {
  let last: { id: string; at: number } | null = null;
  return (id) => {
    const at = now();
    const repeat = last !== null && last.id === id && at - last.at < windowMs;
    last = { id, at };
    return !repeat;
  };
}
