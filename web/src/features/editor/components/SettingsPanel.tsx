// Per-request settings, each "App default", "On" or "Off".
import { t } from "../../../i18n";
import type { RequestTab } from "../../../stores/tabs";
import type { RequestDocument, RequestSettings } from "../../../requests/document";
import { changeDraft } from "../model/draft";
import { isWebSocket } from "../model/panels";

type Choice = "default" | "on" | "off";

interface SettingRow {
  field: keyof RequestSettings & string;
  label: () => string;
  // "Cookie jar" on means cookies are not disabled.
  inverted?: boolean;
}

const rows: SettingRow[] = [
  { field: "followRedirects", label: () => t("Follow redirects") },
  { field: "strictSsl", label: () => t("Verify TLS certificate") },
  { field: "disableBodyPruning", label: () => t("Send body with GET") },
  { field: "disableCookies", label: () => t("Cookie jar"), inverted: true },
];

function choiceOf(value: unknown, inverted: boolean): Choice {
  if (value !== true && value !== false) return "default";
  return value !== inverted ? "on" : "off";
}

function valueOf(choice: Choice, inverted: boolean): boolean | null {
  if (choice === "default") return null;
  return (choice === "on") !== inverted;
}

export function SettingsPanel({ tab, request }: { tab: RequestTab; request: RequestDocument }) {
  const shown = isWebSocket(request) ? rows.filter((row) => row.field === "strictSsl") : rows;
  const set = (row: SettingRow, choice: Choice) =>
    changeDraft(tab.id, (current) => {
      const settings = { ...current.settings };
      const value = valueOf(choice, row.inverted ?? false);
      if (value === null) delete settings[row.field];
      else settings[row.field] = value;
      return { ...current, settings };
    });
  return (
    <div className="settings-panel">
      {shown.map((row) => (
        <label key={row.field} className="field-row">
          <span>{row.label()}</span>
          <select aria-label={row.label()} data-testid={`setting-${row.field}`} value={choiceOf(request.settings[row.field], row.inverted ?? false)} onChange={(event) => set(row, event.target.value as Choice)}>
            <option value="default">{t("App default")}</option>
            <option value="on">{t("On")}</option>
            <option value="off">{t("Off")}</option>
          </select>
        </label>
      ))}
      <p className="note">{t("These override the app settings for this request only.")}</p>
    </div>
  );
}
