// The confirm, prompt, menu and toast layers, mounted last at the root.
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { t } from "../i18n";
import { dismissValue, useUi, type MenuItem, type OpenMenu } from "../stores/ui";
import { Dialog } from "./Dialog";

export function ConfirmLayer() {
  const confirm = useUi((state) => state.confirm);
  if (!confirm) return null;
  const { title, message, buttons, answer } = confirm;
  return (
    <Dialog title={title} onClose={() => answer(dismissValue(buttons))} width={buttons.length > 2 ? 500 : 420} testId="confirm">
      <p className="confirm-message">{message}</p>
      <div className="dialog-buttons">
        {buttons.map((button) => (
          <button key={button.value} type="button" className={button.kind ?? ""} onClick={() => answer(button.value)}>
            {button.label}
          </button>
        ))}
      </div>
    </Dialog>
  );
}

export function PromptLayer() {
  const prompt = useUi((state) => state.prompt);
  return prompt ? <PromptDialog key={prompt.title} /> : null;
}

function PromptDialog() {
  const prompt = useUi((state) => state.prompt)!;
  const [value, setValue] = useState(prompt.value ?? "");
  const [checked, setChecked] = useState(prompt.option?.checked ?? false);
  const ok = () => value.trim() && prompt.answer({ value, checked });
  return (
    <Dialog title={prompt.title} onClose={() => prompt.answer(null)} width={420} testId="prompt">
      <label className="field">
        {prompt.label && <span>{prompt.label}</span>}
        <input
          value={value}
          placeholder={prompt.placeholder}
          aria-label={prompt.label ?? prompt.title}
          onFocus={(event) => event.currentTarget.select()}
          onChange={(event) => setValue(event.target.value)}
          onKeyDown={(event) => {
            // Kept from the page: the key would go on to what takes the focus once the prompt closes.
            if (event.key !== "Enter") return;
            event.preventDefault();
            ok();
          }}
        />
      </label>
      {prompt.option && (
        <label className="check">
          <input type="checkbox" checked={checked} onChange={(event) => setChecked(event.target.checked)} />
          {prompt.option.label}
        </label>
      )}
      <div className="dialog-buttons">
        <button type="button" onClick={() => prompt.answer(null)}>
          {t("Cancel")}
        </button>
        <button type="button" className="primary" disabled={!value.trim()} onClick={ok}>
          {prompt.okLabel ?? t("OK")}
        </button>
      </div>
    </Dialog>
  );
}

export function Toasts() {
  const toasts = useUi((state) => state.toasts);
  const dismiss = useUi.getState().dismissToast;
  return (
    <div className="toasts" role="status" aria-live="polite">
      {toasts.map((toast) => (
        <div key={toast.id} className={`toast toast-${toast.kind}`} data-testid="toast" onClick={() => dismiss(toast.id)}>
          <span>{toast.text}</span>
          {toast.action && (
            <button
              type="button"
              onClick={(event) => {
                event.stopPropagation();
                toast.action!.run();
                dismiss(toast.id);
              }}
            >
              {toast.action.label}
            </button>
          )}
        </div>
      ))}
    </div>
  );
}

const selectable = (item: MenuItem): item is Extract<MenuItem, { onSelect: () => void }> => "onSelect" in item && !item.disabled;

// Keeps a measured menu 8 pixels inside the window; one that would leave the bottom opens above.
export function placeMenu(menu: OpenMenu, width: number, height: number, view = { width: innerWidth, height: innerHeight }) {
  let left = menu.align === "right" ? menu.x - width : menu.x;
  let top = menu.y + height > view.height - 8 ? menu.y - height : menu.y;
  left = Math.max(8, Math.min(left, view.width - 8 - width));
  top = Math.max(8, Math.min(top, view.height - 8 - height));
  return { left, top };
}

export function MenuLayer() {
  const menu = useUi((state) => state.menu);
  return menu ? <Menu menu={menu} /> : null;
}

function Menu({ menu }: { menu: OpenMenu }) {
  const box = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<{ left: number; top: number } | null>(null);
  const [active, setActive] = useState(-1);
  const close = () => useUi.getState().set({ menu: null });

  useLayoutEffect(() => {
    const rect = box.current!.getBoundingClientRect();
    setPlace(placeMenu(menu, rect.width, rect.height));
    box.current!.focus();
  }, [menu]);

  useEffect(() => {
    window.addEventListener("blur", close);
    window.addEventListener("resize", close);
    return () => {
      window.removeEventListener("blur", close);
      window.removeEventListener("resize", close);
    };
  }, []);

  const enabled = menu.items.map((item, index) => (selectable(item) ? index : -1)).filter((index) => index >= 0);
  const move = (step: 1 | -1) => {
    if (enabled.length === 0) return;
    const at = enabled.indexOf(active);
    setActive(enabled[at < 0 ? (step > 0 ? 0 : enabled.length - 1) : (at + step + enabled.length) % enabled.length]);
  };
  const run = (item: MenuItem) => {
    if (!selectable(item)) return;
    close();
    item.onSelect();
  };

  return (
    <div className="menu-backdrop" onMouseDown={close} onContextMenu={(event) => event.preventDefault()}>
      <div
        ref={box}
        className="menu"
        role="menu"
        tabIndex={-1}
        style={{ minWidth: menu.minWidth, left: place?.left ?? menu.x, top: place?.top ?? menu.y, visibility: place ? "visible" : "hidden" }}
        onMouseDown={(event) => event.stopPropagation()}
        onKeyDown={(event) => {
          if (event.key === "ArrowDown") move(1);
          else if (event.key === "ArrowUp") move(-1);
          else if (event.key === "Enter" && active >= 0) run(menu.items[active]);
          else if (event.key === "Escape") close();
          else return;
          event.preventDefault();
        }}
      >
        {menu.items.map((item, index) =>
          "separator" in item ? (
            <div key={index} className="menu-separator" role="separator" />
          ) : "heading" in item ? (
            <div key={index} className="menu-heading">
              {item.heading}
            </div>
          ) : (
            <button
              key={index}
              type="button"
              role="menuitem"
              className={`menu-item${item.danger ? " danger" : ""}${index === active ? " active" : ""}`}
              disabled={item.disabled}
              aria-checked={item.checked}
              onMouseEnter={() => setActive(index)}
              onClick={() => run(item)}
            >
              <span className="menu-check">{item.checked ? "✓" : ""}</span>
              <span className="menu-label">{item.label}</span>
              {item.shortcut && <kbd>{item.shortcut}</kbd>}
            </button>
          ),
        )}
      </div>
    </div>
  );
}
