// The code editor, the one-line variable field and the light text that stands in for it.
// The editors load with CodeMirror on first use; until then a field shows its text.
import "./code.css";
import { createElement } from "react";
import { lazyView, Loading } from "../lazyView";
import type { CodeEditorProps } from "./CodeEditor";
import { LightText } from "./LightText";
import type { OneLineFieldProps } from "./OneLineField";

export type { CodeEditorProps, OneLineFieldProps };
export const CodeEditor = lazyView<CodeEditorProps>(
  () => import("./CodeEditor").then((module) => module.CodeEditor),
  () => createElement(Loading),
);
export const OneLineField = lazyView<OneLineFieldProps>(
  () => import("./OneLineField").then((module) => module.OneLineField),
  ({ value, scope, secret, label, placeholder }) => createElement(LightText, { text: value, scope, secret, label, placeholder, onActivate: () => {} }),
);
export { LightText };

// The URL bar and the tables draw the editors at start: fetched beside the start-up reads.
export const preloadEditors = () => Promise.all([CodeEditor.preload(), OneLineField.preload()]).then(() => undefined);
export { markClass, markedPieces, type MarkClass } from "./pieces";
export { maskedPreview, maskedHidden } from "./masks";
export { usesCrlf, toEditorText, fromEditorText, oneLine } from "./lineBreaks";
