// The first step of the import: drop, choose or paste what to import, and how to get it out of Postman.
import { deferText, t } from "../../i18n";
import { Switch } from "../../ui/controls";
import { useImport } from "./store";

const otherFormats: [string, string][] = [
  [deferText("OpenAPI and Swagger:"), deferText("the description, JSON or YAML: a folder for each tag, a request for each operation, with example bodies and responses.")],
  [deferText("HAR:"), deferText("in the browser’s developer tools, Network → Export HAR. Each call becomes a request, and what came back its example.")],
  [deferText("Insomnia, Hoppscotch:"), deferText("import collection and environment exports. Insomnia supports v4 (JSON or YAML) and v5 (YAML), Hoppscotch supports JSON.")],
  [deferText("Fiddler, Charles:"), deferText("choose a Fiddler archive (.saz) or a Charles JSON session (.chlsj). In Charles, export binary sessions as JSON or HAR.")],
  [deferText(".http, .rest:"), deferText("files of the JetBrains HTTP Client and the VS Code REST Client. A folder with them is one collection, a folder for each file, with the environments of http-client.env.json.")],
];

const pastePlaceholder = '{\n  "info": { "name": "…", "schema": "https://schema.getpostman.com/json/collection/v2.1.0/collection.json" },\n  "item": [ … ]\n}';

export function ChooseStep() {
  const { pasteOpen, pasteText } = useImport((state) => ({ pasteOpen: state.pasteOpen, pasteText: state.pasteText }));
  return (
    <div className="import-choose">
      <div className="import-drop" data-testid="import-drop">
        <strong>{t("Drop files, folders or a .zip here")}</strong>
        <p className="muted">{t("Collections and environments from Postman, Insomnia and Hoppscotch. OpenAPI, Swagger, HAR, Fiddler and Charles sessions, .http and .rest files.")}</p>
        <div className="row">
          <button type="button" onClick={() => void useImport.getState().chooseFiles()}>{t("Choose files…")}</button>
          <button type="button" onClick={() => void useImport.getState().chooseFolder()}>{t("Choose a folder…")}</button>
          <Switch label={t("Paste JSON")} checked={pasteOpen} onChange={(checked) => useImport.getState().setPasteOpen(checked)} testId="import-paste-toggle" />
        </div>
      </div>
      {pasteOpen && (
        <div className="import-paste">
          <textarea
            aria-label={t("Paste JSON")}
            data-testid="import-paste"
            rows={8}
            placeholder={pastePlaceholder}
            value={pasteText}
            onChange={(event) => useImport.getState().setPasteText(event.target.value)}
          />
          <button type="button" className="primary" data-testid="import-paste-run" disabled={pasteText.trim() === ""} onClick={() => void useImport.getState().importText(pasteText)}>
            {t("Import the pasted JSON")}
          </button>
        </div>
      )}
      <div className="import-account">
        <strong>{t("From your Postman account")}</strong>
        <p className="muted">{t("Workspaces, collections, environments and globals, with an API key.")}</p>
        <button type="button" data-testid="import-account" onClick={() => useImport.getState().openAccount()}>{t("Connect…")}</button>
      </div>
      <h4>{t("How to get the data out of Postman")}</h4>
      <p>
        <strong>{t("Everything at once:")}</strong> {t("Postman → Settings → Data → Export Data. Postman e-mails a link to a .zip. Drop the .zip here as is.")}
      </p>
      <p>
        <strong>{t("One collection:")}</strong> {t("“…” next to the collection → Export → Collection v2.1.")}
      </p>
      <p>
        <strong>{t("Environments:")}</strong> {t("Environments → “…” next to one → Export.")}
      </p>
      <p>
        <strong>{t("Postman 12:")}</strong> {t("a collection kept in a repository is its folder, postman/collections/<name>. Choose it, or the whole postman folder to bring its environments and globals too.")}
      </p>
      <p className="muted">{t("Values that Postman keeps only on your computer (“current values”) are not in exports. Check secrets after the import.")}</p>
      <h4>{t("Other formats")}</h4>
      {otherFormats.map(([format, how]) => (
        <p key={format}>
          <strong>{t(format)}</strong> {t(how)}
        </p>
      ))}
    </div>
  );
}

