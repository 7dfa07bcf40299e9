// The activity bar's Console button, with the problems that arrived while it was closed.
import { t } from "../../i18n";
import { useConsole } from "../../stores/console";
import { useSettings } from "../../stores/settings";
import { badgeText } from "./filter";

export function toggleConsole(): void {
  const open = !useSettings.getState().consoleOpen;
  useSettings.getState().update({ consoleOpen: open });
  if (open) useConsole.getState().seen();
}

export function ConsoleButton() {
  const open = useSettings((state) => state.consoleOpen);
  const unseen = useConsole((state) => state.unseen);
  return (
    <button type="button" className={`activity-button console-button${open ? " active" : ""}`} title={t("Console")} aria-label={t("Console")} aria-pressed={open} data-testid="console-button" onClick={toggleConsole}>
      ▭
      {unseen > 0 && (
        <span className="console-badge" data-testid="console-badge">
          {badgeText(unseen)}
        </span>
      )}
    </button>
  );
}
