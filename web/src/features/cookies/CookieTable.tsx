// The listed cookies; a click on a row opens its form.
import { t } from "../../i18n";
import type { JarCookie } from "../../stores/cookies";
import { deleteCookie, editCookie } from "./actions";
import { expiryDay, expiryTooltip } from "./dates";

function ExpiresCell({ expires }: { expires: number }) {
  if (expires === 0) return <td>{t("Session")}</td>;
  return <td title={expiryTooltip(expires)}>{expiryDay(expires)}</td>;
}

export function CookieTable({ cookies }: { cookies: JarCookie[] }) {
  return (
    <table className="cookie-table" data-testid="cookie-table">
      <thead>
        <tr>
          <th>{t("cookie::Name")}</th>
          <th>{t("Value")}</th>
          <th>{t("Domain")}</th>
          <th>{t("Path")}</th>
          <th>{t("Expires")}</th>
          <th />
        </tr>
      </thead>
      <tbody>
        {cookies.map((cookie) => (
          <tr key={`${cookie.domain} ${cookie.path} ${cookie.name}`} data-testid="cookie-row" onClick={() => editCookie(cookie, cookie)}>
            <td className="cookie-name">{cookie.name}</td>
            <td className="cookie-value">{cookie.value}</td>
            <td title={cookie.includeSubdomains ? `${cookie.domain} — ${t("Also sent to subdomains")}` : cookie.domain}>{cookie.domain}</td>
            <td>{cookie.path}</td>
            <ExpiresCell expires={cookie.expires} />
            <td className="cookie-marks">
              {cookie.secure && <span className="cookie-mark">{t("Secure")}</span>}
              {cookie.httpOnly && <span className="cookie-mark">HttpOnly</span>}
              <button
                type="button"
                className="link"
                aria-label={t("Delete")}
                onClick={(event) => {
                  event.stopPropagation();
                  void deleteCookie(cookie);
                }}
              >
                {t("Delete")}
              </button>
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
