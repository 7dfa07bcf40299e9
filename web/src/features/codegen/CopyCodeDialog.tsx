// "Copy as code": the languages on the left, the code on the right, secrets left out by default.
import { useMemo, useState } from "react";
import { errorText } from "../../core/errors";
import { t } from "../../i18n";
import { useSettings } from "../../stores/settings";
import { useUi } from "../../stores/ui";
import { Dialog } from "../../ui/Dialog";
import { copyText } from "../../ui/clipboard";
import { codeRequestFor, requestTab } from "./copy";
import { codeLanguages, languageById } from "./languages";
import "./codegen.css";

export const copyCodeDialog = "copyCode";

function CopyCode({ tabId }: { tabId: string }) {
  const [withSecrets, setWithSecrets] = useState(false);
  const languageId = useSettings((s) => s.codeLanguage);
  const language = languageById(languageId);
  const close = () => useUi.getState().closeDialog(copyCodeDialog);
  const built = useMemo(() => {
    const tab = requestTab(tabId);
    if (!tab) return { error: t("the tab is closed") };
    try {
      return { request: codeRequestFor(tab, withSecrets) };
    } catch (error) {
      return { error: errorText(error) };
    }
  }, [tabId, withSecrets]);
  const code = built.request ? language.generate(built.request) : "";
  const copy = async () => {
    try {
      await copyText(code);
      useUi.getState().toast(t("Copied as {language}", { language: language.label }), "success");
      close();
    } catch (error) {
      useUi.getState().toast(t("Cannot copy: {error}", { error: errorText(error) }), "error");
    }
  };
  const footer = (
    <div className="dialog-buttons">
      <label className="check">
        <input type="checkbox" checked={withSecrets} data-testid="copy-code-secrets" onChange={(event) => setWithSecrets(event.target.checked)} />
        {t("Include secret values")}
      </label>
      <button type="button" onClick={close}>
        {t("Cancel")}
      </button>
      <button type="button" className="primary" data-testid="copy-code-copy" disabled={!built.request} onClick={() => void copy()}>
        {t("Copy")}
      </button>
    </div>
  );
  return (
    <Dialog title={t("Copy as code")} width={820} onClose={close} footer={footer} testId="copy-code">
      <div className="copy-code">
        <ul className="copy-code-languages" aria-label={t("Language")}>
          {codeLanguages.map((entry) => (
            <li key={entry.id}>
              <button type="button" aria-pressed={entry.id === language.id} data-testid={`copy-code-${entry.id}`} onClick={() => useSettings.getState().update({ codeLanguage: entry.id })}>
                {entry.label}
              </button>
            </li>
          ))}
        </ul>
        {built.error ? (
          <p className="error-text">{t("Cannot open the request: {error}", { error: built.error })}</p>
        ) : (
          <ol className="copy-code-text" data-testid="copy-code-text">
            {code.split("\n").map((line, index) => (
              <li key={index}>{line}</li>
            ))}
          </ol>
        )}
      </div>
    </Dialog>
  );
}

export function CopyCodeDialog() {
  const opened = useUi((s) => s.dialogs[copyCodeDialog] as { tabId: string } | undefined);
  if (!opened) return null;
  return <CopyCode tabId={opened.tabId} />;
}
