// The editor panels and the response, one above the other or side by side; the
// splitter sets the editor's share, a double click restores it.
import { useRef, type ReactNode } from "react";
import { useSettings } from "../../../stores/settings";

const clampRatio = (ratio: number) => Math.min(0.85, Math.max(0.15, ratio));

export function EditorSplit({ layout, children, second }: { layout: "stack" | "side"; children: ReactNode; second: ReactNode }) {
  const ratio = useSettings((state) => state.splitRatio);
  const box = useRef<HTMLDivElement>(null);
  const side = layout === "side";
  const drag = (event: React.PointerEvent) => {
    const area = box.current?.getBoundingClientRect();
    if (!area) return;
    const target = event.currentTarget as HTMLElement;
    target.setPointerCapture(event.pointerId);
    const move = (moved: PointerEvent) => {
      const share = side ? (moved.clientX - area.left) / area.width : (moved.clientY - area.top) / area.height;
      useSettings.getState().update({ splitRatio: clampRatio(share) });
    };
    const stop = () => {
      target.removeEventListener("pointermove", move);
      target.removeEventListener("pointerup", stop);
    };
    target.addEventListener("pointermove", move);
    target.addEventListener("pointerup", stop);
  };
  if (!second) return <div className="editor-split single">{children}</div>;
  return (
    <div ref={box} className={`editor-split ${side ? "side" : "stack"}`} data-testid="editor-split">
      <div className="editor-first" style={{ flexBasis: `${ratio * 100}%` }}>
        {children}
      </div>
      <div
        className="editor-splitter"
        role="separator"
        aria-orientation={side ? "vertical" : "horizontal"}
        onPointerDown={drag}
        onDoubleClick={() => useSettings.getState().update({ splitRatio: 0.46 })}
      />
      <div className="editor-second">{second}</div>
    </div>
  );
}
