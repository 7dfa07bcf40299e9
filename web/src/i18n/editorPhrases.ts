// The words the code editors show of their own (search panel, folding, completion),
// handed to the editor as its phrases in the current language.
import { deferText, translate } from "./translate";

export const editorPhrases = [
  deferText("Find"),
  deferText("Replace"),
  deferText("next"),
  deferText("previous"),
  deferText("all"),
  deferText("match case"),
  deferText("regexp"),
  deferText("by word"),
  deferText("replace"),
  deferText("replace all"),
  deferText("close"),
  deferText("Go to line"),
  deferText("go"),
  deferText("Fold line"),
  deferText("Unfold line"),
  deferText("folded code"),
  deferText("unfold"),
  deferText("Completions"),
  deferText("Control character"),
];

// English phrase -> its text now; the editor's phrase table takes this map.
export function editorPhraseTable(): Record<string, string> {
  return Object.fromEntries(editorPhrases.map((phrase) => [phrase, translate(phrase)]));
}
