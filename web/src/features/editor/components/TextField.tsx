// A labelled one-line variable field of a form (the auth fields), with an optional hint.
import { useState } from "react";
import { t } from "../../../i18n";
import { OneLineField } from "../../../ui/code";
import type { VariableScope } from "../../../variables";

export function TextField({ label, value, onChange, scope, collectionId, placeholder, hint, secret = false, testId }: { label: string; value: string; onChange: (value: string) => void; scope: VariableScope | null; collectionId?: string | null; placeholder?: string; hint?: string; secret?: boolean; testId: string }) {
  const [shown, setShown] = useState(false);
  return (
    <div className="field-row">
      <span>{label}</span>
      <div className="field-control">
        <div className="field-box">
          <OneLineField label={label} testId={testId} value={value} scope={scope} collectionId={collectionId} placeholder={placeholder} secret={secret && !shown} onChange={onChange} />
        </div>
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
