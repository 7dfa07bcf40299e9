// A labelled one-line field of a form (auth fields), with an optional hint.
import { useState } from "react";
import { t } from "../../../i18n";

export function TextField({ label, value, onChange, placeholder, hint, secret = false, testId }: { label: string; value: string; onChange: (value: string) => void; placeholder?: string; hint?: string; secret?: boolean; testId: string }) {
  const [shown, setShown] = useState(false);
  return (
    <div className="field-row">
      <span>{label}</span>
      <div className="field-control">
        <input aria-label={label} data-testid={testId} type={secret && !shown ? "password" : "text"} value={value} placeholder={placeholder} spellCheck={false} onChange={(event) => onChange(event.target.value)} />
        {secret && (
          <button type="button" className="link" onClick={() => setShown(!shown)}>
            {shown ? t("Hide") : t("Show")}
          </button>
        )}
        {hint && <div className="hint">{hint}</div>}
      </div>
    </div>
  );
}
