// Adding or editing one cookie.
import { t } from "../../i18n";
import { Segmented, Switch } from "../../ui/controls";
import type { JarCookie } from "../../stores/cookies";
import { deleteCookie, saveCookieForm } from "./actions";
import { localDateTimeText, parseLocalDateTime, weekSeconds } from "./listing";
import { useCookiesDialog, type CookieForm } from "./store";

function FormRow({ label, children }: { label: string; children: React.ReactNode }) {
  return (
    <label className="cookie-form-row">
      <span>{label}</span>
      {children}
    </label>
  );
}

export function CookieFormView({ form }: { form: CookieForm }) {
  const saving = useCookiesDialog((s) => s.saving);
  const { cookie, original } = form;
  const change = (patch: Partial<JarCookie>) => useCookiesDialog.getState().set({ form: { ...form, cookie: { ...cookie, ...patch } } });
  const onDate = cookie.expires > 0;
  return (
    <form
      className="cookie-form"
      data-testid="cookie-form"
      onSubmit={(event) => {
        event.preventDefault();
        void saveCookieForm();
      }}
    >
      <h3>{original ? t("Edit cookie") : t("New cookie")}</h3>
      <FormRow label={t("Domain")}>
        <input
          data-testid="cookie-domain"
          placeholder="api.example.com"
          autoFocus={!original}
          value={cookie.domain}
          onChange={(event) => change({ domain: event.target.value })}
        />
        <Switch label={t("And subdomains")} checked={cookie.includeSubdomains} onChange={(includeSubdomains) => change({ includeSubdomains })} />
      </FormRow>
      <FormRow label={t("cookie::Name")}>
        <input data-testid="cookie-name" value={cookie.name} onChange={(event) => change({ name: event.target.value })} />
      </FormRow>
      <FormRow label={t("Value")}>
        <input data-testid="cookie-value" autoFocus={Boolean(original)} value={cookie.value} onChange={(event) => change({ value: event.target.value })} />
      </FormRow>
      <FormRow label={t("Path")}>
        <input data-testid="cookie-path" value={cookie.path} onChange={(event) => change({ path: event.target.value })} />
      </FormRow>
      <FormRow label={t("Expires")}>
        <Segmented
          label={t("Expires")}
          value={onDate ? "date" : "session"}
          choices={[
            { value: "session", label: t("Session") },
            { value: "date", label: t("On a date") },
          ]}
          onChange={(choice) => change({ expires: choice === "session" ? 0 : original && original.expires > 0 ? original.expires : form.openedAt + weekSeconds })}
        />
        {onDate && (
          <input
            type="datetime-local"
            data-testid="cookie-expires"
            value={localDateTimeText(cookie.expires)}
            onChange={(event) => {
              const seconds = parseLocalDateTime(event.target.value);
              if (seconds !== null) change({ expires: seconds });
            }}
          />
        )}
      </FormRow>
      <div className="cookie-form-flags">
        <Switch label={t("Only over HTTPS")} checked={cookie.secure} onChange={(secure) => change({ secure })} />
        <Switch label="HttpOnly" checked={cookie.httpOnly} onChange={(httpOnly) => change({ httpOnly })} />
      </div>
      <p className="muted">{t("Session cookies are kept until you delete them.")}</p>
      <div className="cookie-form-buttons">
        {original && (
          <button type="button" className="danger" onClick={() => void deleteCookie(original)}>
            {t("Delete")}
          </button>
        )}
        <button type="button" onClick={() => useCookiesDialog.getState().set({ form: null })}>
          {t("Cancel")}
        </button>
        <button type="submit" className="primary" data-testid="cookie-save" disabled={saving}>
          {t("Save")}
        </button>
      </div>
    </form>
  );
}
