// The body editor: its mode and the mode's own part.
import { t } from "../../../i18n";
import type { RequestTab } from "../../../stores/tabs";
import type { Body, RequestDocument } from "../../../requests/document";
import { changeDraft } from "../model/draft";
import { bodyIsDropped, withBodyMode } from "../model/bodyRules";
import { KeyValueTable } from "./KeyValueTable";

const modes: { mode: string; label: () => string }[] = [
  { mode: "none", label: () => t("None") },
  { mode: "raw", label: () => t("body::Raw") },
  { mode: "formdata", label: () => t("Form data") },
  { mode: "urlencoded", label: () => t("URL-encoded") },
  { mode: "file", label: () => t("Binary file") },
  { mode: "graphql", label: () => t("GraphQL") },
];

export function BodyPanel({ tab, request }: { tab: RequestTab; request: RequestDocument }) {
  const body = request.body;
  const setBody = (change: Partial<Body>) => changeDraft(tab.id, (current) => ({ ...current, body: { ...current.body, ...change } }));
  return (
    <div className="body-panel">
      <div className="body-modes" role="radiogroup" aria-label={t("Body")}>
        {modes.map(({ mode, label }) => (
          <label key={mode} className="body-mode">
            <input type="radio" name={`body-${tab.id}`} checked={body.mode === mode} data-testid={`body-mode-${mode}`} onChange={() => changeDraft(tab.id, (current) => withBodyMode(current, mode))} />
            {label()}
          </label>
        ))}
      </div>
      {bodyIsDropped(request) && (
        <p className="note warning" data-testid="body-dropped">
          {t("A body is not sent with {method} unless you allow it for this request.", { method: request.method })}{" "}
          <button type="button" className="link" onClick={() => changeDraft(tab.id, (current) => ({ ...current, settings: { ...current.settings, disableBodyPruning: true } }))}>
            {t("Send body with {method}", { method: request.method })}
          </button>
        </p>
      )}
      {body.mode === "none" && <p className="note">{t("This request has no body.")}</p>}
      {body.mode === "raw" && <textarea className="code-text" aria-label={t("body::Raw")} data-testid="body-raw" value={body.raw} onChange={(event) => setBody({ raw: event.target.value })} />}
      {body.mode === "urlencoded" && <KeyValueTable testId="urlencoded-table" rows={body.urlencoded} descriptions onChange={(urlencoded) => setBody({ urlencoded })} />}
    </div>
  );
}
