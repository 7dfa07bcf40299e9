// A one-line field with the variable aids: line breaks become spaces, Enter runs
// the field's action, a paste may be taken over, a secret shows discs.
import { completionKeymap } from "@codemirror/autocomplete";
import { defaultKeymap, history, historyKeymap } from "@codemirror/commands";
import { EditorState, type Extension } from "@codemirror/state";
import { EditorView, keymap, placeholder as placeholderText } from "@codemirror/view";
import { useEffect, useRef } from "react";
import type { VariableScope } from "../../variables";
import { outside } from "./CodeEditor";
import { variableCompletion } from "./completion";
import { variableHover } from "./hoverCard";
import { oneLine } from "./lineBreaks";
import { variableMarks } from "./marks";
import { editorPhrases } from "./phrases";
import { dispatchFromOutside } from "./quietDispatch";
import { scopeCompartment, scopeExtension, variableContext } from "./scopeState";

export interface OneLineFieldProps {
  value: string;
  onChange: (text: string) => void;
  scope: VariableScope | null;
  collectionId?: string | null;
  label: string;
  testId?: string;
  placeholder?: string;
  secret?: boolean;
  headerNames?: boolean;
  autoFocus?: boolean;
  // A number that changes when the field is told to take the focus with its text selected.
  focusSignal?: number;
  onEnter?: () => void;
  onBlur?: () => void;
  onEscape?: () => void;
  // Answers true when it took the pasted text.
  onPaste?: (text: string) => boolean;
}

const singleLine = EditorState.transactionFilter.of((transaction) => {
  if (!transaction.docChanged || !transaction.newDoc.toString().match(/[\r\n]/)) return transaction;
  return [transaction, { changes: { from: 0, to: transaction.newDoc.length, insert: oneLine(transaction.newDoc.toString()) }, sequential: true }];
});

function extensions(props: OneLineFieldProps, latest: { current: OneLineFieldProps }): Extension[] {
  const handlers: Extension = keymap.of([
    { key: "Enter", run: () => (latest.current.onEnter?.(), true) },
    { key: "Escape", run: () => (latest.current.onEscape ? (latest.current.onEscape(), true) : false) },
  ]);
  return [
    editorPhrases(),
    history(),
    singleLine,
    variableCompletion(props.headerNames),
    handlers,
    // Ctrl+Enter and the like are left to the page's shortcuts.
    keymap.of([...completionKeymap, ...defaultKeymap.filter((binding) => binding.key !== "Mod-Enter"), ...historyKeymap]),
    scopeExtension(props.scope ? { scope: props.scope, collectionId: props.collectionId ?? null } : null),
    variableMarks,
    variableHover,
    EditorView.contentAttributes.of({
      spellcheck: "false",
      "aria-label": props.label,
      role: "textbox",
      "aria-multiline": "false",
      ...(props.testId ? { "data-testid": props.testId } : {}),
    }),
    EditorView.domEventHandlers({
      paste: (event) => {
        const text = event.clipboardData?.getData("text/plain") ?? "";
        if (latest.current.onPaste?.(text)) {
          event.preventDefault();
          return true;
        }
        return false;
      },
      blur: () => latest.current.onBlur?.(),
    }),
    EditorView.updateListener.of((update) => {
      if (update.docChanged && !update.transactions.every((transaction) => transaction.annotation(outside))) latest.current.onChange(update.state.doc.toString());
    }),
    props.placeholder ? placeholderText(props.placeholder) : [],
  ];
}

export function OneLineField(props: OneLineFieldProps) {
  const host = useRef<HTMLDivElement>(null);
  const view = useRef<EditorView | null>(null);
  const latest = useRef(props);
  latest.current = props;

  useEffect(() => {
    const editor = new EditorView({ parent: host.current!, state: EditorState.create({ doc: oneLine(props.value), extensions: extensions(props, latest) }) });
    view.current = editor;
    // A selection made elsewhere on the page takes the focus away from the field.
    const document = editor.dom.ownerDocument;
    const letGo = () => {
      const anchor = document.getSelection()?.anchorNode;
      if (editor.hasFocus && anchor && !editor.contentDOM.contains(anchor)) editor.contentDOM.blur();
    };
    document.addEventListener("selectionchange", letGo);
    if (props.autoFocus) {
      editor.focus();
      editor.dispatch({ selection: { anchor: editor.state.doc.length } });
    }
    return () => {
      document.removeEventListener("selectionchange", letGo);
      editor.destroy();
    };
    // Made once; later props arrive through the effects below.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  useEffect(() => {
    const editor = view.current;
    const text = oneLine(props.value);
    if (!editor || text === editor.state.doc.toString()) return;
    dispatchFromOutside(editor, { changes: { from: 0, to: editor.state.doc.length, insert: text }, annotations: outside.of(true) });
  }, [props.value]);

  useEffect(() => {
    if (view.current) dispatchFromOutside(view.current, { effects: scopeCompartment.reconfigure(variableContext.of(props.scope ? { scope: props.scope, collectionId: props.collectionId ?? null } : null)) });
  }, [props.scope, props.collectionId]);

  useEffect(() => {
    const editor = view.current;
    if (!editor || !props.focusSignal) return;
    editor.focus();
    editor.dispatch({ selection: { anchor: 0, head: editor.state.doc.length } });
  }, [props.focusSignal]);

  return <div ref={host} className={`one-line-field${props.secret ? " secret" : ""}`} />;
}
