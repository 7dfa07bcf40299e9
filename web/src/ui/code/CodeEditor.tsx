// The code editor of bodies, scripts and GraphQL: syntax colouring, a tab size of 2,
// search, optional line numbers, folding and wrapping, and the variable aids when
// given a scope. A text arriving from outside replaces the editor's own silently.
import { closeBrackets, completionKeymap } from "@codemirror/autocomplete";
import { defaultKeymap, history, historyKeymap, indentWithTab } from "@codemirror/commands";
import { bracketMatching, foldGutter, indentOnInput, indentUnit } from "@codemirror/language";
import { highlightSelectionMatches, search, searchKeymap } from "@codemirror/search";
import { Annotation, Compartment, EditorState, type Extension } from "@codemirror/state";
import { EditorView, keymap, lineNumbers, placeholder as placeholderText } from "@codemirror/view";
import { useEffect, useRef } from "react";
import type { VariableScope } from "../../variables";
import { variableCompletion } from "./completion";
import { variableHover } from "./hoverCard";
import { languageLoader } from "./languages";
import { codeTheme } from "./theme";
import { fromEditorText, toEditorText, usesCrlf } from "./lineBreaks";
import { variableMarks } from "./marks";
import { editorPhrases } from "./phrases";
import { dispatchFromOutside } from "./quietDispatch";
import { scopeCompartment, variableContext, scopeExtension } from "./scopeState";

export interface CodeEditorProps {
  value: string;
  onChange?: (text: string) => void;
  language?: string;
  scope?: VariableScope | null;
  collectionId?: string | null;
  readOnly?: boolean;
  lineNumbers?: boolean;
  wrap?: boolean;
  placeholder?: string;
  label: string;
  testId?: string;
}

const languageCompartment = new Compartment();
// Marks a change that came from outside, which is not handed back as an edit.
export const outside = Annotation.define<boolean>();

function baseExtensions(props: CodeEditorProps, emit: (text: string) => void): Extension[] {
  const extensions: Extension[] = [
    editorPhrases(),
    history(),
    indentUnit.of("  "),
    EditorState.tabSize.of(2),
    bracketMatching(),
    closeBrackets(),
    indentOnInput(),
    highlightSelectionMatches(),
    search({ top: true }),
    codeTheme,
    keymap.of([...defaultKeymap, ...historyKeymap, ...searchKeymap, ...completionKeymap, indentWithTab]),
    languageCompartment.of([]),
    scopeExtension(props.scope ? { scope: props.scope, collectionId: props.collectionId ?? null } : null),
    EditorView.contentAttributes.of({ spellcheck: "false", "aria-label": props.label, ...(props.testId ? { "data-testid": props.testId } : {}) }),
    EditorView.updateListener.of((update) => {
      if (update.docChanged && !update.transactions.every((transaction) => transaction.annotation(outside))) emit(update.state.doc.toString());
    }),
  ];
  if (props.lineNumbers) extensions.push(lineNumbers(), foldGutter());
  if (props.wrap) extensions.push(EditorView.lineWrapping);
  if (props.placeholder) extensions.push(placeholderText(props.placeholder));
  if (props.readOnly) extensions.push(EditorState.readOnly.of(true));
  if (props.scope !== undefined) extensions.push(variableMarks, variableHover, variableCompletion());
  return extensions;
}


export function CodeEditor(props: CodeEditorProps) {
  const host = useRef<HTMLDivElement>(null);
  const view = useRef<EditorView | null>(null);
  const crlf = useRef(usesCrlf(props.value));
  const latest = useRef(props);
  latest.current = props;

  useEffect(() => {
    const emit = (text: string) => latest.current.onChange?.(fromEditorText(text, crlf.current));
    const editor = new EditorView({ parent: host.current!, state: EditorState.create({ doc: toEditorText(props.value), extensions: baseExtensions(props, emit) }) });
    view.current = editor;
    return () => editor.destroy();
    // The editor is made once; later props arrive through the effects below.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  useEffect(() => {
    const editor = view.current;
    if (!editor) return;
    const text = toEditorText(props.value);
    if (text === editor.state.doc.toString()) return;
    crlf.current = usesCrlf(props.value);
    dispatchFromOutside(editor, { changes: { from: 0, to: editor.state.doc.length, insert: text }, annotations: outside.of(true) });
  }, [props.value]);

  useEffect(() => {
    const editor = view.current;
    if (!editor) return;
    dispatchFromOutside(editor, { effects: scopeCompartment.reconfigure(variableContext.of(props.scope ? { scope: props.scope, collectionId: props.collectionId ?? null } : null)) });
  }, [props.scope, props.collectionId]);

  useEffect(() => {
    let current = true;
    const load = languageLoader(props.language);
    const apply = (extension: Extension) => {
      if (current && view.current) dispatchFromOutside(view.current, { effects: languageCompartment.reconfigure(extension) });
    };
    if (load) void load().then(apply);
    else apply([]);
    return () => {
      current = false;
    };
  }, [props.language]);

  return <div ref={host} className="code-editor" data-testid={props.testId ? `${props.testId}-editor` : undefined} />;
}
