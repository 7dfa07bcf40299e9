// The class of each `{{name}}` reference: missing, dynamic, empty (hiding a lower value) or ok.
import { referencePattern, type VariableScope } from "../../variables";

export type MarkClass = "cm-var cm-var-missing" | "cm-var cm-var-dynamic" | "cm-var cm-var-empty" | "cm-var cm-var-ok";

export function markClass(name: string, scope: VariableScope | null): MarkClass {
  const variable = scope?.get(name);
  if (!variable) return "cm-var cm-var-missing";
  if (variable.source === "dynamic") return "cm-var cm-var-dynamic";
  if (scope?.emptyCause(name)) return "cm-var cm-var-empty";
  return "cm-var cm-var-ok";
}

export interface MarkedPiece {
  text: string;
  name?: string;
  className?: MarkClass;
}

// A text cut into plain pieces and marked references, for light rows drawn without an editor.
export function markedPieces(text: string, scope: VariableScope | null): MarkedPiece[] {
  const pieces: MarkedPiece[] = [];
  let at = 0;
  for (const match of text.matchAll(referencePattern())) {
    const start = match.index ?? 0;
    if (start > at) pieces.push({ text: text.slice(at, start) });
    pieces.push({ text: match[0], name: match[1], className: markClass(match[1], scope) });
    at = start + match[0].length;
  }
  if (at < text.length) pieces.push({ text: text.slice(at) });
  return pieces;
}
