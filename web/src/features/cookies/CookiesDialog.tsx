// The cookies manager: the jar by domain, filtered, with a form to add and edit.
import "./cookies.css";
import { useEffect, useMemo } from "react";
import { t } from "../../i18n";
import { useCookies } from "../../stores/cookies";
import { useSettings } from "../../stores/settings";
import { useUi } from "../../stores/ui";
import { Switch } from "../../ui/controls";
import { Dialog } from "../../ui/Dialog";
import { clearCookies, cookiesDialogName, editCookie, startCookiesDialog } from "./actions";
import { CookieFormView } from "./CookieFormView";
import { CookieTable } from "./CookieTable";
import { domainCounts, listedCookies, newCookie, shownCookies } from "./listing";
import { useCookiesDialog } from "./store";

function DomainList({ total }: { total: number }) {
  const jar = useCookies((s) => s.cookies);
  const chosen = useCookiesDialog((s) => s.domain);
  const domains = useMemo(() => domainCounts(shownCookies(jar), chosen), [jar, chosen]);
  const choose = (domain: string | null) => useCookiesDialog.getState().set({ domain });
  return (
    <nav className="cookie-domains" aria-label={t("Domain")}>
      <button type="button" className={chosen === null ? "selected" : ""} onClick={() => choose(null)}>
        <span>{t("All domains")}</span>
        <span className="muted">{total}</span>
      </button>
      {domains.map(({ domain, count }) => (
        <button key={domain} type="button" data-testid="cookie-domain-entry" className={chosen === domain ? "selected" : ""} onClick={() => choose(domain)}>
          <span>{domain}</span>
          <span className="muted">{count}</span>
        </button>
      ))}
    </nav>
  );
}

function Placeholder({ filtered }: { filtered: boolean }) {
  return (
    <div className="cookie-placeholder" data-testid="cookie-placeholder">
      <h3>{filtered ? t("Nothing found") : t("No cookies yet")}</h3>
      {!filtered && <p className="muted">{t("Cookies that servers set are kept here and sent back with the next requests to the same site.")}</p>}
    </div>
  );
}

function Footer({ listed }: { listed: number }) {
  const keep = useSettings((s) => s.cookies);
  const { domain, filter } = useCookiesDialog((s) => ({ domain: s.domain, filter: s.filter }));
  return (
    <div className="cookie-footer">
      <Switch label={t("Keep cookies from responses and send them back")} checked={keep} onChange={(cookies) => useSettings.getState().update({ cookies })} />
      <button type="button" className="danger" data-testid="cookies-clear" disabled={listed === 0 || filter !== ""} onClick={() => void clearCookies()}>
        {domain === null ? t("Delete all") : t("Delete the cookies of this domain")}
      </button>
    </div>
  );
}

function CookiesManager({ domain }: { domain: string | null }) {
  useEffect(() => void startCookiesDialog(domain), [domain]);
  const jar = useCookies((s) => s.cookies);
  const { filter, chosen, form } = useCookiesDialog((s) => ({ filter: s.filter, chosen: s.domain, form: s.form }));
  const shown = useMemo(() => shownCookies(jar), [jar]);
  const listed = useMemo(() => listedCookies(shown, chosen, filter), [shown, chosen, filter]);
  return (
    <Dialog title={t("Cookies")} width={920} testId="cookies-dialog" onClose={() => useUi.getState().closeDialog(cookiesDialogName)} footer={<Footer listed={listed.length} />}>
      <div className="cookie-top">
        <input
          aria-label={t("Filter by name, value or domain")}
          placeholder={t("Filter by name, value or domain")}
          data-testid="cookie-filter"
          value={filter}
          onChange={(event) => useCookiesDialog.getState().set({ filter: event.target.value })}
        />
        <span className="muted" data-testid="cookie-count">
          {t("{count} cookie|{count} cookies", { count: listed.length })}
        </span>
        <button type="button" data-testid="cookie-add" onClick={() => editCookie(null, newCookie(chosen))}>
          {t("Add cookie")}
        </button>
      </div>
      <div className="cookie-layout">
        <DomainList total={shown.length} />
        <div className="cookie-main">
          {form ? <CookieFormView form={form} /> : listed.length > 0 ? <CookieTable cookies={listed} /> : <Placeholder filtered={filter.trim() !== ""} />}
        </div>
      </div>
    </Dialog>
  );
}

export function CookiesDialog() {
  const open = useUi((s) => s.dialogs[cookiesDialogName] as { domain: string | null } | undefined);
  if (!open) return null;
  return <CookiesManager domain={open.domain} />;
}
