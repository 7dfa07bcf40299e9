// A field's text drawn without an editor, with the same reference marks: the rows of
// long tables show this until the user edits one of them.
import type { VariableScope } from "../../variables";
import { markedPieces } from "./pieces";

export function LightText({ text, scope, placeholder, secret = false, label, onActivate, testId }: { text: string; scope: VariableScope | null; placeholder?: string; secret?: boolean; label: string; onActivate: () => void; testId?: string }) {
  const shown = secret && text !== "" ? [{ text: "•".repeat(Math.min(24, Math.max(6, text.length))) }] : markedPieces(text, scope);
  return (
    <div
      className="light-text"
      role="textbox"
      tabIndex={0}
      aria-label={label}
      data-testid={testId}
      data-placeholder={placeholder}
      onFocus={onActivate}
      onMouseDown={(event) => {
        event.preventDefault();
        onActivate();
      }}
    >
      {shown.map((piece, index) => (
        <span key={index} className={"className" in piece ? piece.className : undefined}>
          {piece.text}
        </span>
      ))}
    </div>
  );
}
