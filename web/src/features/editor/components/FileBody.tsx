// A body sent from a file, unchanged.
import { coreApi } from "../../../core/current";
import { t } from "../../../i18n";

export function FileBody({ path, onChange }: { path: string | null; onChange: (path: string | null) => void }) {
  const choose = async () => {
    const chosen = await coreApi().pickPaths({ title: t("Choose a file for the body") }).catch(() => null);
    if (chosen?.[0]) onChange(chosen[0]);
  };
  return (
    <div className="file-body">
      <button type="button" title={t("Choose a file for the body")} data-testid="body-file-choose" onClick={() => void choose()}>
        {path ? t("Choose another file") : t("Choose a file")}
      </button>
      {path && (
        <span className="file-path" data-testid="body-file-path">
          {path}{" "}
          <button type="button" className="link" onClick={() => onChange(null)}>
            {t("Remove file")}
          </button>
        </span>
      )}
      <p className="note">{t("The file is sent as is. Set a Content-Type header if the server needs one.")}</p>
    </div>
  );
}
