// The editor's own words in the interface language.
import { EditorState, type Extension } from "@codemirror/state";
import { editorPhraseTable } from "../../i18n";

export const editorPhrases = (): Extension => EditorState.phrases.of(editorPhraseTable());
