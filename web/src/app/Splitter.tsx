// A drag handle between two panes; a double click restores the default.
import { t } from "../i18n";

export interface SplitterProps {
  orientation: "vertical" | "horizontal";
  onDrag: (position: number) => void;
  onReset: () => void;
}

export function Splitter({ orientation, onDrag, onReset }: SplitterProps) {
  const start = (event: React.PointerEvent<HTMLDivElement>) => {
    event.preventDefault();
    const move = (moved: PointerEvent) => onDrag(orientation === "vertical" ? moved.clientX : moved.clientY);
    const stop = () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", stop);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", stop);
  };
  return (
    <div
      className={`splitter splitter-${orientation}`}
      role="separator"
      aria-orientation={orientation}
      aria-label={t("Resize")}
      onPointerDown={start}
      onDoubleClick={onReset}
    />
  );
}
