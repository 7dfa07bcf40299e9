// "Copy as code": the languages on the left, the code on the right, secrets left out by default.
import { useEffect, useMemo, useState } from "react";
import { errorText } from "../../core/errors";
import { t } from "../../i18n";
import { useSettings } from "../../stores/settings";
import { useUi } from "../../stores/ui";
import { Dialog } from "../../ui/Dialog";
import { copyText } from "../../ui/clipboard";
import { codeRequestFor, copyAsCurl, copyCodeDialog, requestTab, savedRequestSource, type CodeSource, type CopyCodeTarget } from "./copy";
import { codeLanguages, languageById } from "./languages";
import "./codegen.css";


type Loaded = { source: CodeSource } | { error: string } | null;

function useSource(target: CopyCodeTarget): Loaded {
  const [saved, setSaved] = useState<Loaded>(null);
  const itemId = "itemId" in target ? target.itemId : null;
  useEffect(() => {
    if (itemId === null) return;
    let current = true;
    savedRequestSource(itemId).then(
      (source) => current && setSaved({ source }),
      (error) => current && setSaved({ error: errorText(error) }),
    );
    return () => {
      current = false;
    };
  }, [itemId]);
  if (itemId !== null) return saved;
  const tab = requestTab((target as { tabId: string }).tabId);
  return tab ? { source: tab } : { error: t("the tab is closed") };
}

function CopyCode({ target }: { target: CopyCodeTarget }) {
  const [withSecrets, setWithSecrets] = useState(false);
  const languageId = useSettings((s) => s.codeLanguage);
  const language = languageById(languageId);
  const close = () => useUi.getState().closeDialog(copyCodeDialog);
  const loaded = useSource(target);
  const built = useMemo(() => {
    if (!loaded) return { error: null };
    if ("error" in loaded) return { error: loaded.error };
    try {
      return { request: codeRequestFor(loaded.source, withSecrets) };
    } catch (error) {
      return { error: errorText(error) };
    }
  }, [loaded, withSecrets]);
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
        ) : !built.request ? (
          <span className="spinner" aria-hidden="true" />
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

function CopyAsCurlAtOnce({ itemId }: { itemId: string }) {
  useEffect(() => {
    useUi.getState().closeDialog(copyCodeDialog);
    void copyAsCurl(savedRequestSource(itemId));
  }, [itemId]);
  return null;
}

export function CopyCodeDialog() {
  const opened = useUi((s) => s.dialogs[copyCodeDialog] as CopyCodeTarget | undefined);
  if (!opened) return null;
  if ("itemId" in opened && opened.curl) return <CopyAsCurlAtOnce itemId={opened.itemId} />;
  return <CopyCode key={"itemId" in opened ? opened.itemId : opened.tabId} target={opened} />;
}
