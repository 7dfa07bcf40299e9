// The editors' marks of `{{name}}` references, by their class (pieces.ts).
import { RangeSetBuilder, type Extension } from "@codemirror/state";
import { Decoration, ViewPlugin, type DecorationSet, type EditorView, type ViewUpdate } from "@codemirror/view";
import { referencePattern } from "../../variables";
import { markClass } from "./pieces";
import { variableContext } from "./scopeState";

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
