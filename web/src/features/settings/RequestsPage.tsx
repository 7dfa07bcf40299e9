// Settings: how requests are sent unless they say otherwise.
import { t } from "../../i18n";
import { useSettings } from "../../stores/settings";
import { useUi } from "../../stores/ui";
import { Row, Segmented, Switch } from "../../ui/controls";

// A typed timeout: the number, 0 for anything else, never below 0.
export function timeoutValue(text: string): number {
  const value = Number(text);
  return Number.isFinite(value) && text.trim() !== "" ? Math.max(0, Math.round(value)) : 0;
}

export function RequestsPage() {
  const settings = useSettings((state) => ({
    followRedirects: state.followRedirects,
    verifyTls: state.verifyTls,
    cookies: state.cookies,
    scripts: state.scripts,
    timeoutMs: state.timeoutMs,
    httpVersion: state.httpVersion,
    update: state.update,
  }));
  const { update } = settings;
  const manageCookies = () => {
    useUi.getState().set({ settingsOpen: false });
    useUi.getState().openDialog("cookies", { domain: null });
  };
  return (
    <>
      <h3>{t("Requests")}</h3>
      <Row label={t("Follow redirects")}>
        <Switch label={t("Follow redirects")} checked={settings.followRedirects} onChange={(value) => update({ followRedirects: value })} />
      </Row>
      <Row label={t("Verify TLS certificates")}>
        <Switch
          label={settings.verifyTls ? t("Verify TLS certificates") : t("Off: self-signed certificates are accepted")}
          checked={settings.verifyTls}
          onChange={(value) => update({ verifyTls: value })}
        />
      </Row>
      <Row label={t("Cookies")}>
        <Switch label={t("Keep cookies from responses and send them back")} checked={settings.cookies} onChange={(value) => update({ cookies: value })} />
        <button type="button" className="link" onClick={manageCookies}>
          {t("Manage…")}
        </button>
      </Row>
      <Row label={t("Scripts")}>
        <Switch label={t("Run pre-request scripts and tests")} checked={settings.scripts} onChange={(value) => update({ scripts: value })} />
      </Row>
      <Row label={t("Timeout")}>
        <span className="inline-field">
          <input
            type="number"
            min={0}
            step={1000}
            aria-label={t("Timeout")}
            data-testid="timeout"
            defaultValue={settings.timeoutMs}
            onChange={(event) => update({ timeoutMs: timeoutValue(event.target.value) })}
          />
          <span className="muted">{t("ms, 0 = no limit")}</span>
        </span>
      </Row>
      <Row label={t("HTTP version")}>
        <Segmented
          label={t("HTTP version")}
          value={settings.httpVersion}
          choices={[
            { value: "1.1", label: "HTTP/1.1" },
            { value: "2", label: "HTTP/2" },
            { value: "auto", label: t("Auto") },
          ]}
          onChange={(value) => update({ httpVersion: value })}
        />
      </Row>
      <p className="muted">{t("Requests can override redirects, certificate checks and cookies in their Settings tab.")}</p>
    </>
  );
}
