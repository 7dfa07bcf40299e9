// The cookies a response set, and what the jar did with them.
import type { ResponseMeta } from "../../../core/contract";
import { dateTimeLong, t } from "../../../i18n";
import { responseCookies, type SetCookie } from "../../../stores/cookies";
import { useUi } from "../../../stores/ui";

const hostOf = (url: string) => {
  try {
    return new URL(url).hostname;
  } catch {
    return "";
  }
};

function jarNote(meta: ResponseMeta): string {
  if (!meta.jar) return t("The cookie jar was off for this request: nothing was saved.");
  if (meta.jar.saved > 0 || meta.jar.removed > 0) return t("Cookie jar: {saved} saved, {removed} removed.", { saved: meta.jar.saved, removed: meta.jar.removed });
  return t("Cookies set by this response.");
}

function Expires({ cookie, now }: { cookie: SetCookie; now: number }) {
  if (cookie.expires === null) return <td>{t("Session")}</td>;
  const text = cookie.expires * 1000 <= now ? t("Deleted") : new Date(cookie.expires * 1000).toLocaleDateString();
  return <td title={dateTimeLong(cookie.expires * 1000)}>{text}</td>;
}

export function CookiesPanel({ meta }: { meta: ResponseMeta }) {
  const now = Date.now();
  const cookies = responseCookies(meta.headers, now);
  const host = hostOf(meta.url);
  const manage = (
    <button type="button" onClick={() => useUi.getState().openDialog("cookies", { domain: host || null })}>
      {t("Manage cookies…")}
    </button>
  );
  if (cookies.length === 0)
    return (
      <div className="response-empty" data-testid="cookies-panel">
        <h3>{t("No cookies in this response")}</h3>
        <p className="muted">{t("The server did not send a Set-Cookie header.")}</p>
        {manage}
      </div>
    );
  return (
    <div data-testid="cookies-panel">
      <div className="panel-note">
        <span className="muted">{jarNote(meta)}</span>
        {manage}
      </div>
      <table className="response-table selectable">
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
          {cookies.map((cookie, index) => (
            <tr key={index} data-testid="response-cookie">
              <td>{cookie.name}</td>
              <td>{cookie.value}</td>
              <td>{cookie.domain ?? host}</td>
              <td>{cookie.path ?? "/"}</td>
              <Expires cookie={cookie} now={now} />
              <td className="cookie-flags">
                {[cookie.secure && t("Secure"), cookie.httpOnly && "HttpOnly", cookie.sameSite && `SameSite=${cookie.sameSite}`].filter(Boolean).join(" ")}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
