// The inline field that replaces a row's name while it is renamed.
import { useEffect, useRef } from "react";

interface Props {
  initial: string;
  onEnd: (value: string | null) => void;
}

export function RenameField({ initial, onEnd }: Props) {
  const field = useRef<HTMLInputElement>(null);
  const ended = useRef(false);
  // Enter, Escape and leaving the field all end it; only the first counts.
  const end = (value: string | null) => {
    if (ended.current) return;
    ended.current = true;
    onEnd(value);
  };
  useEffect(() => {
    field.current?.focus();
    field.current?.select();
  }, []);
  return (
    <input
      ref={field}
      className="tree-rename"
      aria-label="Name"
      data-testid="tree-rename"
      defaultValue={initial}
      onClick={(event) => event.stopPropagation()}
      onKeyDown={(event) => {
        event.stopPropagation();
        if (event.key === "Enter") end(event.currentTarget.value);
        if (event.key === "Escape") end(null);
      }}
      onBlur={(event) => end(event.currentTarget.value)}
    />
  );
}
