// The import dialog: choose what to import, watch it run, review a merge, read the report.
import { useEffect } from "react";
import type { ImportReport, MergeCounts, MergeDecision, MergePlan, MergePlanItem } from "../../core/contract";
import { t } from "../../i18n";
import { useUi } from "../../stores/ui";
import { Dialog } from "../../ui/Dialog";
import { Segmented, Switch } from "../../ui/controls";
import { applyMerge, chooseFiles, chooseFolder, closeImport, importPaths, importText } from "./actions";
import { addAllState, changedItems, newItems, nothingImported, reportTiles, settingItems, withAllNew, withChoice, withVariable } from "./decisions";
import { AccountFooter, AccountSteps } from "./postman/AccountSteps";
import { openAccount } from "./postman/actions";
import { usePostmanAccount } from "./postman/store";
import { dialogNames, useImport } from "./store";

export function ImportDialog() {
  const open = useUi((state) => Boolean(state.dialogs[dialogNames.open]));
  const handedPaths = useUi((state) => state.dialogs[dialogNames.paths] as string[] | undefined);
  useEffect(() => {
    if (!handedPaths || handedPaths.length === 0) return;
    useUi.getState().closeDialog(dialogNames.paths);
    useUi.getState().openDialog(dialogNames.open, true);
    void importPaths(handedPaths);
  }, [handedPaths]);
  return open ? <ImportBox /> : null;
}

function ImportBox() {
  const step = useImport((state) => state.step);
  const downloading = usePostmanAccount((state) => state.busy);
  const busy = step.kind === "running" || step.kind === "merge" || downloading;
  return (
    <Dialog
      title={t("dialog::Import")}
      width={step.kind === "merge" ? 780 : 640}
      dismissable={step.kind !== "running" && !downloading}
      closeOnBackdrop={!busy}
      onClose={closeImport}
      testId="import-dialog"
      footer={<Footer />}
    >
      {step.kind === "choose" && <Choose />}
      {step.kind === "account" && <AccountSteps />}
      {step.kind === "running" && (
        <p className="import-running" data-testid="import-running">
          {t("Importing…")} {step.total > 0 && `${step.done} / ${step.total}`}
        </p>
      )}
      {step.kind === "error" && <p className="error-text" data-testid="import-error">{t("The import failed: {error}", { error: step.message })}</p>}
      {step.kind === "merge" && <MergeReview plans={step.plans} decisions={step.decisions} />}
      {step.kind === "done" && <Report report={step.report} />}
    </Dialog>
  );
}

function Footer() {
  const step = useImport((state) => state.step);
  const back = () => useImport.setState({ step: { kind: "choose" } });
  if (step.kind === "merge")
    return (
      <>
        <button type="button" onClick={closeImport}>{t("Cancel")}</button>
        <button type="button" className="primary" data-testid="import-apply" onClick={() => void applyMerge()}>{t("Import")}</button>
      </>
    );
  if (step.kind === "account") return <AccountFooter />;
  if (step.kind === "error") return <button type="button" onClick={back}>{t("Try again")}</button>;
  if (step.kind === "done")
    return (
      <>
        <button type="button" onClick={back}>{t("Import more")}</button>
        <button type="button" className="primary" onClick={closeImport}>{t("Done")}</button>
      </>
    );
  return null;
}

const pastePlaceholder = '{\n  "info": { "name": "…", "schema": "https://schema.getpostman.com/json/collection/v2.1.0/collection.json" },\n  "item": [ … ]\n}';

function Choose() {
  const { pasteOpen, pasteText } = useImport((state) => ({ pasteOpen: state.pasteOpen, pasteText: state.pasteText }));
  return (
    <div className="import-choose">
      <div className="import-drop" data-testid="import-drop">
        <strong>{t("Drop files, folders or a .zip here")}</strong>
        <p className="muted">{t("Collections and environments from Postman, Insomnia and Hoppscotch. OpenAPI, Swagger, HAR, Fiddler and Charles sessions, .http and .rest files.")}</p>
        <div className="row">
          <button type="button" onClick={() => void chooseFiles()}>{t("Choose files…")}</button>
          <button type="button" onClick={() => void chooseFolder()}>{t("Choose a folder…")}</button>
          <Switch label={t("Paste JSON")} checked={pasteOpen} onChange={(checked) => useImport.setState({ pasteOpen: checked })} testId="import-paste-toggle" />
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
            onChange={(event) => useImport.setState({ pasteText: event.target.value })}
          />
          <button type="button" className="primary" data-testid="import-paste-run" disabled={pasteText.trim() === ""} onClick={() => void importText(pasteText)}>
            {t("Import the pasted JSON")}
          </button>
        </div>
      )}
      <div className="import-account">
        <strong>{t("From your Postman account")}</strong>
        <p className="muted">{t("Workspaces, collections, environments and globals, with an API key.")}</p>
        <button type="button" data-testid="import-account" onClick={openAccount}>{t("Connect…")}</button>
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
      <p className="muted">{t("Values that Postman keeps only on your computer (“current values”) are not in exports. Check secrets after the import.")}</p>
    </div>
  );
}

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

function MergeReview({ plans, decisions }: { plans: MergePlan[]; decisions: MergeDecision[] }) {
  const update = (index: number, decision: MergeDecision) => {
    const step = useImport.getState().step;
    if (step.kind !== "merge") return;
    useImport.setState({ step: { ...step, decisions: step.decisions.map((old, i) => (i === index ? decision : old)) } });
  };
  return (
    <div className="merge-review" data-testid="merge-review">
      <p>{introText(plans)}</p>
      {plans.map((plan, index) => (
        <PlanSection key={plan.key} plan={plan} decision={decisions[index]} onChange={(decision) => update(index, decision)} />
      ))}
    </div>
  );
}

const place = (item: MergePlanItem) => [...item.location, item.name].join(" › ");

// The core's names of the parts of a request, as the review shows them.
const partNames: Record<string, string> = { url: "URL", examples: "saved examples" };

function whyText(item: MergePlanItem): string {
  const reasons: Record<MergePlanItem["reason"], string> = {
    theirs: t("changes only in the import"),
    yours: t("changes only in Larkspire"),
    both: t("changes in Larkspire and in the import"),
    nobase: t("no earlier import to tell where the changes are"),
  };
  const named = item.differs.map((part) => partNames[part] ?? part);
  const parts = named.length > 0 ? [t("differs: {parts}", { parts: named.join(", ") })] : [];
  return [...parts, reasons[item.reason]].join(" · ");
}

function PlanSection({ plan, decision, onChange }: { plan: MergePlan; decision: MergeDecision; onChange: (decision: MergeDecision) => void }) {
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
                <div className="merge-row" key={item.key} data-testid="merge-changed">
                  <span className="method">{item.incoming?.method}</span> <span>{place(item)}</span> <span className="muted">{whyText(item)}</span>
                  <Segmented
                    label={place(item)}
                    value={decision.choices[item.key] ?? item.suggested}
                    choices={[
                      { value: "both", label: t("merge::Both") },
                      { value: "old", label: t("merge::Old") },
                      { value: "new", label: t("merge::New") },
                    ]}
                    onChange={(choice) => onChange(withChoice(decision, item.key, choice))}
                  />
                </div>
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
                <label className={`merge-row${decision.choices[item.key] === "skip" ? " dimmed" : ""}`} key={item.key} data-testid="merge-new">
                  <input
                    type="checkbox"
                    checked={decision.choices[item.key] !== "skip"}
                    onChange={(event) => onChange(withChoice(decision, item.key, event.target.checked ? "add" : "skip"))}
                  />{" "}
                  <span className="method">{item.incoming?.method}</span> <span>{place(item)}</span>
                  {item.similar && <span className="muted"> {t("the same endpoint as “{name}”", { name: item.similar.name })}</span>}
                </label>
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
                    choices={[
                      { value: "old", label: t("settings::Old") },
                      { value: "new", label: t("settings::New") },
                    ]}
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
                    choices={[
                      { value: "old", label: t("value::Old") },
                      { value: "new", label: t("value::New") },
                    ]}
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

const shown = (value: string, secret: boolean) => (value === "" ? t("(empty)") : secret ? "••••••••" : value);

function mergeSummary(merge: MergeCounts, key: string): string {
  const parts = [t(key)];
  if (merge.added) parts.push(t("added: {count}", { count: merge.added }));
  if (merge.updated) parts.push(t("updated: {count}", { count: merge.updated }));
  if (merge.kept) parts.push(t("kept as they were: {count}", { count: merge.kept }));
  if (merge.same) parts.push(t("unchanged: {count}", { count: merge.same }));
  return parts.join(" · ");
}

function Report({ report }: { report: ImportReport }) {
  const tiles = reportTiles(report);
  const warnings = report.warnings.length + report.warningsTruncated;
  return (
    <div className="import-report" data-testid="import-report">
      <div className="tiles">
        <span data-testid="tile-collections">{t("{count} collection|{count} collections", { count: tiles.collections })}</span>
        <span data-testid="tile-requests">{t("{count} request|{count} requests", { count: tiles.requests })}</span>
        <span>{t("{count} folder|{count} folders", { count: tiles.folders })}</span>
        <span>{t("{count} environment|{count} environments", { count: tiles.environments })}</span>
      </div>
      {nothingImported(report) && <p>{t("Nothing was imported. See the skipped files below.")}</p>}
      {!nothingImported(report) && (
        <>
          <h4>{t("Imported")}</h4>
          <ul>
            {report.collections.map((entry) => (
              <li key={entry.id + entry.source} data-testid="report-collection">
                <strong>{entry.name}</strong>{" "}
                {entry.merge
                  ? mergeSummary(entry.merge, "collection::merged")
                  : [
                      t("{count} request|{count} requests", { count: entry.requests }),
                      t("{count} folder|{count} folders", { count: entry.folders }),
                      t("{count} variable|{count} variables", { count: entry.variables }),
                      /^\d/.test(entry.schema) ? `v${entry.schema}` : entry.schema,
                    ].join(" · ")}
                {entry.duplicate && <span className="tag"> {t("imported before: added as a copy")}</span>}
              </li>
            ))}
            {report.environments.map((entry) => (
              <li key={entry.id + entry.source} data-testid="report-environment">
                <strong>{entry.isGlobal ? t("Globals") : entry.name}</strong>{" "}
                {entry.merge
                  ? mergeSummary(entry.merge, entry.isGlobal ? "globals::merged" : "environment::merged")
                  : `${entry.isGlobal ? t("merged into globals") : t("environment")} · ${t("{count} variable|{count} variables", { count: entry.variables })}`}
              </li>
            ))}
          </ul>
        </>
      )}
      {report.unsupported.length > 0 && (
        <>
          <h4>{t("Kept, but not supported yet")}</h4>
          <ul>
            {report.unsupported.map((entry) => (
              <li key={entry.feature}>
                <strong>{entry.feature}</strong> × {entry.count} — {entry.note}
                {entry.examples.length > 0 && <span className="muted"> {t("e.g. {examples}", { examples: entry.examples.join("; ") })}</span>}
              </li>
            ))}
          </ul>
        </>
      )}
      {report.skipped.length > 0 && (
        <>
          <h4>{t("Skipped")}</h4>
          <ul>
            {report.skipped.map((entry, index) => (
              <li key={index} data-testid="report-skipped">
                <strong>{entry.source}</strong> — {entry.reason}
              </li>
            ))}
          </ul>
        </>
      )}
      {warnings > 0 && (
        <details>
          <summary>{t("{count} warning|{count} warnings", { count: warnings })}</summary>
          <ul>
            {report.warnings.map((warning, index) => (
              <li key={index}>
                <strong>{warning.location || warning.source}</strong> — {warning.message}
              </li>
            ))}
          </ul>
        </details>
      )}
    </div>
  );
}

// The overlay while files are dragged over the window.
export function DropOverlay() {
  const active = useUi((state) => state.dropActive);
  if (!active) return null;
  return (
    <div className="drop-overlay" data-testid="drop-overlay">
      <strong>{t("Drop to import into Larkspire")}</strong>
      <p>{t("Postman collections, environments, folders or a .zip export")}</p>
    </div>
  );
}
