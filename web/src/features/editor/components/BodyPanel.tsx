// The body editor: its mode and the mode's own part.
import { t } from "../../../i18n";
import type { RequestTab } from "../../../stores/tabs";
import type { Body, RequestDocument } from "../../../requests/document";
import type { VariableScope } from "../../../variables";
import { changeDraft } from "../model/draft";
import { bodyIsDropped, withBodyMode } from "../model/bodyRules";
import { KeyValueTable } from "./KeyValueTable";
import { RawBody } from "./RawBody";
import { FormDataTable } from "./FormDataTable";
import { FileBody } from "./FileBody";
import { CodeEditor } from "../../../ui/code";

const modes: { mode: string; label: () => string }[] = [
  { mode: "none", label: () => t("None") },
  { mode: "raw", label: () => t("body::Raw") },
  { mode: "formdata", label: () => t("Form data") },
  { mode: "urlencoded", label: () => t("URL-encoded") },
  { mode: "file", label: () => t("Binary file") },
  { mode: "graphql", label: () => t("GraphQL") },
];

export function BodyPanel({ tab, request, scope }: { tab: RequestTab; request: RequestDocument; scope: VariableScope }) {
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
      {body.mode === "raw" && <RawBody body={body} scope={scope} collectionId={tab.collectionId} onChange={setBody} />}
      {body.mode === "urlencoded" && (
        <KeyValueTable testId="urlencoded-table" rows={body.urlencoded} scope={scope} collectionId={tab.collectionId} descriptions bulk onChange={(urlencoded) => setBody({ urlencoded })} />
      )}
      {body.mode === "formdata" && <FormDataTable fields={body.formdata} scope={scope} collectionId={tab.collectionId} onChange={(formdata) => setBody({ formdata })} />}
      {body.mode === "file" && <FileBody path={body.file} onChange={(file) => setBody({ file })} />}
      {body.mode === "graphql" && (
        <div className="graphql-body">
          <h3 className="panel-heading">{t("Query")}</h3>
          <CodeEditor label={t("Query")} testId="graphql-query" value={body.graphqlQuery} scope={scope} collectionId={tab.collectionId} onChange={(graphqlQuery) => setBody({ graphqlQuery })} />
          <h3 className="panel-heading">{t("Variables (JSON)")}</h3>
          <CodeEditor label={t("Variables (JSON)")} testId="graphql-variables" language="json" value={body.graphqlVariables} scope={scope} collectionId={tab.collectionId} onChange={(graphqlVariables) => setBody({ graphqlVariables })} />
        </div>
      )}
    </div>
  );
}
