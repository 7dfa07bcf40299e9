// The merge review: what an import would change in what Larkspire already has, decided item by item.
import { useLayoutEffect, useRef } from "react";
import type { MergeDecision, MergePlan, MergePlanItem } from "../../core/contract";
import { t } from "../../i18n";
import { Segmented, Switch } from "../../ui/controls";
import { CompareView } from "./CompareView";
import { addAllState, changedItems, newItems, settingItems, withAllNew, withChoice, withVariable } from "./decisions";
import { placeOf as place, requestChoices, settingsChoices, valueChoices, whyText } from "./mergeTexts";
import { useImport, type Comparing } from "./store";

function introText(plans: MergePlan[]): string {
  const nothingDeleted = t("Choose what to take from the import: nothing is deleted, and requests stay in their folders.");
  if (plans.some((plan) => plan.kind === "collection" && !plan.sameId)) return nothingDeleted;
  if (plans.length === 1) {
    const kind = plans[0].kind;
    if (kind === "globals") return t("Larkspire already has global variables. Choose which values to take from the import; nothing is deleted.");
    if (kind === "environment") return t("Larkspire already has this environment. Choose which values to take from the import; nothing is deleted.");
    return t("Larkspire already has this collection. Choose what to take from the import: nothing is deleted, and requests stay in their folders.");
  }
  const collections = plans.filter((plan) => plan.kind === "collection").length;
  if (collections === plans.length) return t("Larkspire already has these collections. Choose what to take from the import: nothing is deleted, and requests stay in their folders.");
  if (collections > 0) return t("Larkspire already has what is listed here. Choose what to take from the import: nothing is deleted, and requests stay in their folders.");
  return t("Larkspire already has what is listed here. Choose which values to take from the import; nothing is deleted.");
}

const updateDecision = (index: number, decision: MergeDecision) => useImport.getState().decide(index, decision);

const compare = (comparing: Comparing | null) => useImport.getState().compare(comparing);

// While an item is compared the list stays built but hidden, and its scroll position comes back on return.
function useKeptScroll(comparing: Comparing | null) {
  const list = useRef<HTMLDivElement>(null);
  const kept = useRef(0);
  useLayoutEffect(() => {
    const body = list.current?.closest(".dialog-body");
    if (body && !comparing) body.scrollTop = kept.current;
    else if (body) body.scrollTop = 0;
  }, [comparing]);
  const remember = () => {
    kept.current = list.current?.closest(".dialog-body")?.scrollTop ?? 0;
  };
  return { list, remember };
}

export function MergeReview({ plans, decisions }: { plans: MergePlan[]; decisions: MergeDecision[] }) {
  const comparing = useImport((state) => state.comparing);
  const { list, remember } = useKeptScroll(comparing);
  const compared = comparing ? plans[comparing.plan]?.items.find((item) => item.key === comparing.item) : undefined;
  return (
    <>
      <div className="merge-review" data-testid="merge-review" ref={list} hidden={Boolean(compared)}>
        <p>{introText(plans)}</p>
        {plans.map((plan, index) => (
          <PlanSection
            key={plan.key}
            plan={plan}
            decision={decisions[index]}
            onChange={(decision) => updateDecision(index, decision)}
            onCompare={(item) => {
              remember();
              compare({ plan: index, item: item.key });
            }}
          />
        ))}
      </div>
      {comparing && compared && (
        <CompareView item={compared} decision={decisions[comparing.plan]} onChange={(decision) => updateDecision(comparing.plan, decision)} onBack={() => compare(null)} />
      )}
    </>
  );
}

interface PlanProps {
  plan: MergePlan;
  decision: MergeDecision;
  onChange: (decision: MergeDecision) => void;
  onCompare: (item: MergePlanItem) => void;
}

function PlanSection({ plan, decision, onChange, onCompare }: PlanProps) {
  const name = plan.kind === "globals" ? t("Globals") : plan.name;
  const separate = plan.kind === "environment" ? t("Import as a separate environment") : t("Import as a separate collection");
  const changed = changedItems(plan);
  const added = newItems(plan);
  const settings = settingItems(plan);
  const allState = addAllState(plan, decision);
  return (
    <section className="merge-plan" data-testid="merge-plan">
      <h4>
        {name} <span className="muted">{plan.source}</span>
      </h4>
      {plan.kind === "collection" && !plan.sameId && (
        <p className="muted">{t("Larkspire has a collection with this name and many of the same requests, but in Postman they are different collections. Merge them only if this is another version of it.")}</p>
      )}
      {plan.kind !== "globals" && (
        <Switch
          label={decision.asCopy ? separate : t("Merge into “{name}”", { name: plan.target.name })}
          checked={!decision.asCopy}
          onChange={(merge) => onChange({ ...decision, asCopy: !merge })}
          testId="merge-switch"
        />
      )}
      {decision.asCopy ? (
        <p>
          {plan.kind === "environment"
            ? t("The import becomes a new environment, and “{name}” stays as it is.", { name: plan.target.name })
            : t("The import becomes a new collection, and “{name}” stays as it is.", { name: plan.target.name })}
        </p>
      ) : (
        <>
          {plan.items.length === 0 && plan.variables.length === 0 && (
            <p className="muted">{plan.kind === "collection" ? t("Nothing to decide: no request has changed.") : t("Nothing to decide: no value has changed.")}</p>
          )}
          {changed.length > 0 && (
            <div className="merge-group">
              <h5>{t("Changed requests")}</h5>
              {changed.map((item) => (
                <ChangedRow key={item.key} item={item} decision={decision} onChange={onChange} onCompare={() => onCompare(item)} />
              ))}
            </div>
          )}
          {added.length > 0 && (
            <div className="merge-group">
              <h5>
                <label>
                  <input
                    type="checkbox"
                    aria-label={t("Add all")}
                    checked={allState === "all"}
                    ref={(box) => {
                      if (box) box.indeterminate = allState === "some";
                    }}
                    onChange={(event) => onChange(withAllNew(plan, decision, event.target.checked))}
                  />{" "}
                  {t("New requests")} · {t("Add all")}
                </label>
              </h5>
              {added.map((item) => (
                <NewRow key={item.key} item={item} decision={decision} onChange={onChange} onCompare={() => onCompare(item)} />
              ))}
            </div>
          )}
          {settings.length > 0 && (
            <div className="merge-group">
              <h5>{t("Settings")}</h5>
              {settings.map((item) => (
                <div className="merge-row" key={item.key}>
                  <span>{item.name}</span> <span className="muted">{whyText(item)}</span>
                  <Segmented
                    label={item.name}
                    value={decision.choices[item.key] ?? item.suggested}
                    choices={settingsChoices()}
                    onChange={(choice) => onChange(withChoice(decision, item.key, choice))}
                  />
                </div>
              ))}
            </div>
          )}
          {(plan.variables.length > 0 || plan.addedVariables.length > 0) && (
            <div className="merge-group">
              <h5>
                {t("Variables")} ({plan.variables.length + plan.addedVariables.length})
              </h5>
              {plan.variables.map((change) => (
                <div className="merge-row" key={change.key} data-testid="merge-variable">
                  <code>{change.key}</code> <span>{shown(change.old, change.secret)}</span> → <span>{shown(change.new, change.secret)}</span>
                  <Segmented
                    label={change.key}
                    value={decision.variables[change.key] ?? "old"}
                    choices={valueChoices()}
                    onChange={(side) => onChange(withVariable(decision, change.key, side))}
                  />
                </div>
              ))}
              {plan.addedVariables.length > 0 && <p className="muted">{t("New ones are added: {names}", { names: plan.addedVariables.join(", ") })}</p>}
            </div>
          )}
          {plan.same.length > 0 && (
            <details>
              <summary>{t("Unchanged")} ({plan.same.length})</summary>
              <ul>{plan.same.map((text) => <li key={text}>{text}</li>)}</ul>
            </details>
          )}
          {plan.onlyYours.length > 0 && (
            <details>
              <summary>{t("Only in Larkspire")} ({plan.onlyYours.length})</summary>
              <p className="muted">{t("they stay as they are")}</p>
              <ul>{plan.onlyYours.map((text) => <li key={text}>{text}</li>)}</ul>
            </details>
          )}
        </>
      )}
    </section>
  );
}

type RowProps = { item: MergePlanItem; decision: MergeDecision; onChange: (decision: MergeDecision) => void; onCompare: () => void };

function ChangedRow({ item, decision, onChange, onCompare }: RowProps) {
  const choice = decision.choices[item.key] ?? item.suggested;
  return (
    <div className="merge-row" data-testid="merge-changed">
      <span className="method">{item.incoming?.method}</span> <span>{place(item)}</span> <span className="muted">{whyText(item)}</span>
      {choice === "separate" ? (
        <>
          <span>{t("added as another request")}</span>
          <button type="button" onClick={() => onChange(withChoice(decision, item.key, item.suggested))}>
            {t("compare::Undo")}
          </button>
        </>
      ) : (
        <Segmented label={place(item)} value={choice} choices={requestChoices()} onChange={(value) => onChange(withChoice(decision, item.key, value))} />
      )}
      <button type="button" data-testid="merge-compare" onClick={onCompare}>
        {t("compare::Compare")}
      </button>
    </div>
  );
}

function NewRow({ item, decision, onChange, onCompare }: RowProps) {
  const similar = item.similar;
  return (
    <div className={`merge-row${decision.choices[item.key] === "skip" ? " dimmed" : ""}`} data-testid="merge-new">
      <label>
        <input
          type="checkbox"
          checked={decision.choices[item.key] !== "skip"}
          onChange={(event) => onChange(withChoice(decision, item.key, event.target.checked ? "add" : "skip"))}
        />{" "}
        <span className="method">{item.incoming?.method}</span> <span>{place(item)}</span>
      </label>
      {similar && (
        <>
          <span className="muted">
            {" "}
            {item.differs.length > 0
              ? t("the same endpoint as “{name}”", { name: similar.name })
              : t("copy of “{name}”", { name: place({ location: similar.location, name: similar.name }) })}
          </span>
          <button type="button" data-testid="merge-compare" onClick={onCompare}>
            {t("Compare with “{name}”", { name: similar.name })}
          </button>
        </>
      )}
    </div>
  );
}

const shown = (value: string, secret: boolean) => (value === "" ? t("(empty)") : secret ? "••••••••" : value);

