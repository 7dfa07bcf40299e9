// The settings dialog: the list of pages beside the chosen one.
import { useEffect, useState, type KeyboardEvent } from "react";
import { coreApi } from "../../core/current";
import { t } from "../../i18n";
import { useSettings, type SettingsTab } from "../../stores/settings";
import { useUi } from "../../stores/ui";
import { Dialog } from "../../ui/Dialog";
import { useSettingsPages } from "../../ui/slots";

export const pageOrder: SettingsTab[] = ["appearance", "requests", "network", "data", "agents", "cloud", "updates", "keyboard"];

export function SettingsDialog() {
  const open = useUi((state) => state.settingsOpen);
  return open ? <SettingsFrame /> : null;
}

function SettingsFrame() {
  const pages = [...useSettingsPages()].sort((a, b) => pageOrder.indexOf(a.id) - pageOrder.indexOf(b.id));
  const tab = useSettings((state) => state.settingsTab);
  const [version, setVersion] = useState("");
  const shown = pages.find((page) => page.id === tab) ?? pages.find((page) => page.id === "appearance") ?? pages[0];
  const choose = (id: SettingsTab) => useSettings.getState().update({ settingsTab: id });

  useEffect(() => {
    coreApi()
      .appInfo()
      .then((info) => setVersion(info.version))
      .catch(() => {});
  }, []);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key !== "ArrowDown" && event.key !== "ArrowUp") return;
    event.preventDefault();
    const at = pages.indexOf(shown);
    const next = pages[(at + (event.key === "ArrowDown" ? 1 : -1) + pages.length) % pages.length];
    choose(next.id);
    requestAnimationFrame(() => document.getElementById(`settings-tab-${next.id}`)?.focus());
  };

  return (
    <Dialog title={t("Settings")} onClose={() => useUi.getState().set({ settingsOpen: false })} width={840} autoFocus={false} testId="settings">
      <div className="settings-layout">
        <nav className="settings-nav">
          <div role="tablist" aria-orientation="vertical" aria-label={t("Settings")} onKeyDown={onKeyDown}>
            {pages.map((page) => (
              <button
                key={page.id}
                id={`settings-tab-${page.id}`}
                type="button"
                role="tab"
                aria-selected={page === shown}
                tabIndex={page === shown ? 0 : -1}
                className={page === shown ? "selected" : ""}
                onClick={() => choose(page.id)}
              >
                {t(page.label)}
              </button>
            ))}
          </div>
          <div className="settings-version muted">Larkspire {version}</div>
        </nav>
        <section className="settings-page" role="tabpanel" data-testid={`settings-page-${shown?.id}`}>
          {shown && <shown.Page />}
        </section>
      </div>
    </Dialog>
  );
}
