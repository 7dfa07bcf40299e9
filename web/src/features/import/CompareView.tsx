// One merge item beside the stored request it would change or resemble, with its decision below.
import { useEffect, useRef } from "react";
import type { MergeDecision, MergePlanItem } from "../../core/contract";
import { t } from "../../i18n";
import { normaliseRequest } from "../../stores/tabs";
import { Segmented } from "../../ui/controls";
import { RequestComparison, useStoredRequests } from "../../ui/requestCompare";
import { withChoice } from "./decisions";
import { reasonText, requestChoices } from "./mergeTexts";

const placeOf = (location: string[]) => location.join(" › ");

function Decision({ item, decision, onChange }: { item: MergePlanItem; decision: MergeDecision; onChange: (decision: MergeDecision) => void }) {
  const choice = decision.choices[item.key] ?? item.suggested;
  const choose = (value: string) => onChange(withChoice(decision, item.key, value));
  if (item.status === "new")
    return (
      <label className="compare-decision">
        <input type="checkbox" checked={choice !== "skip"} onChange={(event) => choose(event.target.checked ? "add" : "skip")} /> {t("Add the imported request")}
      </label>
    );
  if (choice === "separate")
    return (
      <div className="compare-decision">
        {t("The imported one is added as another request, in its own folder.")}{" "}
        <button type="button" onClick={() => choose(item.suggested)}>
          {t("compare::Undo")}
        </button>
      </div>
    );
  return (
    <div className="compare-decision">
      <Segmented label={item.name} value={choice} choices={requestChoices()} onChange={choose} />
      <span className="muted">{reasonText(item)}</span>
      <button type="button" title={t("They only look alike: add the imported one as a new request, in its own folder.")} onClick={() => choose("separate")}>
        {t("These are different requests")}
      </button>
    </div>
  );
}

export function CompareView({ item, decision, onChange, onBack }: { item: MergePlanItem; decision: MergeDecision; onChange: (decision: MergeDecision) => void; onBack: () => void }) {
  const storedId = item.status === "changed" ? item.existing?.id : item.similar?.id;
  const stored = useStoredRequests(storedId ? [storedId] : []);
  // The focus stays in the dialog, so Escape comes back to the list.
  const back = useRef<HTMLButtonElement>(null);
  useEffect(() => back.current?.focus(), [stored.kind]);
  const backButton = (
    <button type="button" onClick={onBack} data-testid="compare-back" ref={back}>
      ← {t("Back to the import")}
    </button>
  );
  if (!storedId || stored.kind !== "read")
    return (
      <div className="compare-view" data-testid="compare-view">
        {backButton}
        {storedId && stored.kind === "loading" && <p className="import-running">{t("compare::Loading…")}</p>}
        {(!storedId || stored.kind === "failed") && <p className="error-text">{stored.kind === "failed" ? stored.message : t("compare::Not found")}</p>}
      </div>
    );
  const [record] = stored.records;
  return (
    <div className="compare-view" data-testid="compare-view">
      <RequestComparison
        left={{ caption: t("In Larkspire"), name: record.name, location: placeOf(item.existing?.location ?? item.similar?.location ?? []), data: normaliseRequest(record.data) }}
        right={{ caption: t("In the import"), name: item.name, location: placeOf(item.location), data: normaliseRequest(item.incoming) }}
        examplesDiffer={item.differs.includes("examples")}
        back={backButton}
      >
        <Decision item={item} decision={decision} onChange={onChange} />
      </RequestComparison>
    </div>
  );
}
