// A floating "Set as variable…" beside a selection in a body viewer.
import { useEffect, useState, type RefObject } from "react";
import { t } from "../../../i18n";
import { useUi } from "../../../stores/ui";
import { cleanSelection, offersVariable } from "./selection";
import { setVariableDialog } from "./SetVariableDialog";

interface Offer {
  text: string;
  top: number;
  left: number;
}

function selectionIn(box: HTMLElement): Offer | null {
  const selection = window.getSelection();
  if (!selection || selection.rangeCount === 0 || selection.isCollapsed) return null;
  const range = selection.getRangeAt(0);
  if (!box.contains(range.commonAncestorContainer)) return null;
  const text = selection.toString();
  if (!offersVariable(text)) return null;
  const rect = range.getBoundingClientRect();
  const area = box.getBoundingClientRect();
  return { text, top: rect.bottom - area.top + 4, left: Math.max(0, rect.left - area.left) };
}

export function openSetVariable(selected: string, collectionId: string | null): void {
  useUi.getState().openDialog(setVariableDialog, { value: cleanSelection(selected), collectionId });
}

export function SelectionAction({ box, collectionId }: { box: RefObject<HTMLElement | null>; collectionId: string | null }) {
  const [offer, setOffer] = useState<Offer | null>(null);
  useEffect(() => {
    const follow = () => setOffer(box.current ? selectionIn(box.current) : null);
    document.addEventListener("selectionchange", follow);
    return () => document.removeEventListener("selectionchange", follow);
  }, [box]);
  if (!offer) return null;
  return (
    <button
      type="button"
      className="selection-action"
      data-testid="set-as-variable"
      style={{ top: offer.top, left: offer.left }}
      onMouseDown={(event) => event.preventDefault()}
      onClick={() => openSetVariable(offer.text, collectionId)}
    >
      {t("Set as variable…")}
    </button>
  );
}
