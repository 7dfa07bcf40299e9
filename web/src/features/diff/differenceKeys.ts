// Alt with the down or up arrow steps through the differences of the comparison shown.
// Keys are read by their physical code; not while typing, nor under a dialog.
import { useEffect, useRef } from "react";
import { useUi } from "../../stores/ui";

type KeyFields = Pick<KeyboardEvent, "code" | "altKey" | "ctrlKey" | "metaKey" | "shiftKey" | "target">;

const fields = "input, textarea, select, [contenteditable=''], [contenteditable='true'], .cm-editor";
const typing = (target: EventTarget | null) => typeof (target as Element | null)?.closest === "function" && (target as Element).closest(fields) !== null;

const dialogOpen = () => {
  const ui = useUi.getState();
  return ui.settingsOpen || ui.confirm !== null || ui.prompt !== null || ui.menu !== null || Object.keys(ui.dialogs).length > 0;
};

// The step a key asks for, or null when it is not one of them or may not act now.
export function differenceStep(event: KeyFields): 1 | -1 | null {
  if (!event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return null;
  const step = event.code === "ArrowDown" ? 1 : event.code === "ArrowUp" ? -1 : null;
  if (step === null || typing(event.target) || dialogOpen()) return null;
  return step;
}

export function useDifferenceKeys(active: boolean, onStep: (step: 1 | -1) => void) {
  const latest = useRef(onStep);
  latest.current = onStep;
  useEffect(() => {
    if (!active) return;
    const onKey = (event: KeyboardEvent) => {
      const step = differenceStep(event);
      if (step === null) return;
      event.preventDefault();
      latest.current(step);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [active]);
}
