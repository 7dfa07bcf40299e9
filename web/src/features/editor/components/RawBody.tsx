// A raw body: its language and a code editor, with Beautify for JSON.
import { t } from "../../../i18n";
import { useUi } from "../../../stores/ui";
import type { Body } from "../../../requests/document";
import { CodeEditor } from "../../../ui/code";
import type { VariableScope } from "../../../variables";
import { beautifyJson } from "../model/beautify";

const languages = [
  { value: "json", label: "JSON" },
  { value: "text", label: "Text" },
  { value: "xml", label: "XML" },
  { value: "html", label: "HTML" },
  { value: "javascript", label: "JavaScript" },
];

export function RawBody({ body, scope, collectionId, onChange }: { body: Body; scope: VariableScope; collectionId: string | null; onChange: (change: Partial<Body>) => void }) {
  const beautify = () => {
    const text = beautifyJson(body.raw);
    if (text === null) useUi.getState().toast(t("The body is not valid JSON"), "error");
    else onChange({ raw: text });
  };
  return (
    <div className="raw-body">
      <div className="raw-tools">
        <select aria-label={t("Language")} data-testid="body-language" value={body.language} onChange={(event) => onChange({ language: event.target.value })}>
          {languages.map((language) => (
            <option key={language.value} value={language.value}>
              {language.value === "text" ? t("Text") : language.label}
            </option>
          ))}
        </select>
        {body.language === "json" && (
          <button type="button" className="link" data-testid="body-beautify" title={t("Re-indent the JSON (values are not changed)")} onClick={beautify}>
            {t("Beautify")}
          </button>
        )}
      </div>
      <CodeEditor
        label={t("body::Raw")}
        testId="body-raw"
        value={body.raw}
        language={body.language}
        scope={scope}
        collectionId={collectionId}
        lineNumbers
        placeholder={body.language === "json" ? '{\n  "key": "{{variable}}"\n}' : undefined}
        onChange={(raw) => onChange({ raw })}
      />
    </div>
  );
}
