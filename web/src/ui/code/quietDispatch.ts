// Changes from outside (a new scope, a reloaded text) without taking the page's
// selection: an editor that still has the focus while the user selected text
// elsewhere would otherwise draw its own selection back over it.
import type { TransactionSpec } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";

export function dispatchFromOutside(view: EditorView, spec: TransactionSpec): void {
  const selection = view.dom.ownerDocument.getSelection();
  if (view.hasFocus && selection?.anchorNode && !view.contentDOM.contains(selection.anchorNode)) view.contentDOM.blur();
  view.dispatch(spec);
}
