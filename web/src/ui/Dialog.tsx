// The frame of every dialog: title bar with a close button, body, optional footer.
import { useEffect, useRef, type ReactNode } from "react";
import { t } from "../i18n";

export interface DialogProps {
  title: ReactNode;
  onClose: () => void;
  children: ReactNode;
  footer?: ReactNode;
  width?: number;
  // False while work runs that the dialog must not be closed during.
  dismissable?: boolean;
  closeOnBackdrop?: boolean;
  autoFocus?: boolean;
  testId?: string;
}

const focusable = "[data-autofocus], input:not([type=checkbox]):not([type=radio]), textarea, button.primary, button.danger";

export function Dialog({ title, onClose, children, footer, width = 480, dismissable = true, closeOnBackdrop = true, autoFocus = true, testId }: DialogProps) {
  const box = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const previous = document.activeElement as HTMLElement | null;
    const target = autoFocus ? box.current?.querySelector<HTMLElement>(focusable) : null;
    (target ?? box.current)?.focus();
    return () => previous?.focus?.();
  }, [autoFocus]);

  const close = () => dismissable && onClose();

  return (
    <div className="dialog-backdrop" onMouseDown={(event) => event.target === event.currentTarget && closeOnBackdrop && close()}>
      <div
        ref={box}
        className="dialog"
        role="dialog"
        aria-modal="true"
        aria-label={typeof title === "string" ? title : undefined}
        data-testid={testId}
        tabIndex={-1}
        style={{ width }}
        onKeyDown={(event) => {
          if (event.key === "Escape") {
            event.stopPropagation();
            close();
          }
        }}
      >
        <header className="dialog-title">
          <h2>{title}</h2>
          <button type="button" className="icon-button" aria-label={t("Close")} onClick={close} disabled={!dismissable}>
            ×
          </button>
        </header>
        <div className="dialog-body">{children}</div>
        {footer && <footer className="dialog-footer">{footer}</footer>}
      </div>
    </div>
  );
}
