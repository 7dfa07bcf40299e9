// The code editor, the one-line variable field and the light text that stands in for it.
import "./code.css";
export { CodeEditor, type CodeEditorProps } from "./CodeEditor";
export { OneLineField, type OneLineFieldProps } from "./OneLineField";
export { LightText } from "./LightText";
export { markClass, markedPieces, type MarkClass } from "./marks";
export { headerNames, openReference } from "./completion";
export { maskedPreview, maskedHidden } from "./masks";
export { usesCrlf, toEditorText, fromEditorText, oneLine } from "./lineBreaks";
