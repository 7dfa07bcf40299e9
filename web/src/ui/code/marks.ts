// The class of each `{{name}}` reference: missing, dynamic, empty (hiding a lower value) or ok.
import { RangeSetBuilder, type Extension } from "@codemirror/state";
import { Decoration, ViewPlugin, type DecorationSet, type EditorView, type ViewUpdate } from "@codemirror/view";
import { referencePattern, type VariableScope } from "../../variables";
import { variableContext } from "./scopeState";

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

function decorations(view: EditorView): DecorationSet {
  const scope = view.state.facet(variableContext)?.scope ?? null;
  const builder = new RangeSetBuilder<Decoration>();
  for (const { from, to } of view.visibleRanges) {
    const text = view.state.doc.sliceString(from, to);
    for (const match of text.matchAll(referencePattern())) {
      const start = from + (match.index ?? 0);
      builder.add(start, start + match[0].length, Decoration.mark({ class: markClass(match[1], scope), attributes: { "data-var": match[1] } }));
    }
  }
  return builder.finish();
}

export const variableMarks: Extension = ViewPlugin.fromClass(
  class {
    decorations: DecorationSet;
    constructor(view: EditorView) {
      this.decorations = decorations(view);
    }
    update(update: ViewUpdate) {
      const scopeChanged = update.startState.facet(variableContext) !== update.state.facet(variableContext);
      if (update.docChanged || update.viewportChanged || scopeChanged) this.decorations = decorations(update.view);
    }
  },
  { decorations: (plugin) => plugin.decorations },
);
