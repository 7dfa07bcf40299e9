// One merge item beside the stored request it would change or resemble, with its decision below.
import { useEffect, useRef, useState } from "react";
import type { MergeDecision, MergePlanItem, RequestData, RequestRecord } from "../../core/contract";
import { coreApi } from "../../core/current";
import { errorText } from "../../core/errors";
import { t } from "../../i18n";
import { normaliseRequest } from "../../stores/tabs";
import { Segmented } from "../../ui/controls";
import { compareSections, type Section, type SectionView } from "./compare/sections";
import { withChoice } from "./decisions";
import { reasonText, requestChoices } from "./mergeTexts";

type Stored = { kind: "loading" } | { kind: "failed"; message: string } | { kind: "read"; record: RequestRecord };

function useStoredRequest(id: string | undefined): Stored {
  const [stored, setStored] = useState<Stored>({ kind: "loading" });
  useEffect(() => {
    if (!id) return;
    let current = true;
    setStored({ kind: "loading" });
    coreApi()
      .getRequest(id)
      .then((record) => current && setStored({ kind: "read", record }))
      .catch((error) => current && setStored({ kind: "failed", message: errorText(error) }));
    return () => {
      current = false;
    };
  }, [id]);
  return id ? stored : { kind: "failed", message: t("compare::Not found") };
}

const placeOf = (location: string[]) => location.join(" › ");

function Side({ mark, caption, name, place }: { mark: string; caption: string; name: string; place: string }) {
  return (
    <div className="compare-side" data-testid="compare-side">
      <span className="compare-mark">{mark}</span> <span className="muted">{caption}</span> <strong>{name}</strong> <span className="muted">{place}</span>
    </div>
  );
}

function View({ view }: { view: SectionView }) {
  if (view.kind === "rows")
    return (
      <>
        <table className="compare-rows">
          <tbody>
            {view.rows.map((row, index) => (
              <tr key={index} className={row.differs ? "differs" : undefined}>
                <th>{row.key}</th>
                <td>{row.left}</td>
                <td>{row.right}</td>
              </tr>
            ))}
          </tbody>
        </table>
        {view.note && <p className="muted">{view.note}</p>}
      </>
    );
  return (
    <>
      <pre className="compare-lines">
        {view.lines.map((line, index) => (
          <div key={index} className={line.mark === "−" ? "removed" : line.mark === "+" ? "added" : undefined}>
            {line.mark} {line.text === "" ? " " : line.text}
          </div>
        ))}
      </pre>
      {view.json && <p className="muted">{t("JSON is compared by content: keys in order, spacing aside.")}</p>}
    </>
  );
}

function Sections({ sections }: { sections: Section[] }) {
  const differing = sections.filter((section) => !section.same);
  const same = sections.filter((section) => section.same);
  return (
    <div className="compare-body" data-testid="compare-body">
      {differing.length === 0 && <p>{t("These requests are the same apart from the name and the folder.")}</p>}
      {differing.map((section) => (
        <section key={section.id} data-testid="compare-section" data-part={section.id}>
          <h5>{section.title}</h5>
          {section.views.map((view, index) => (
            <View key={index} view={view} />
          ))}
        </section>
      ))}
      {same.length > 0 && <p className="muted">{t("The same in both: {parts}", { parts: same.map((section) => section.title).join(", ") })}</p>}
    </div>
  );
}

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
  const stored = useStoredRequest(storedId);
  const incoming: RequestData = normaliseRequest(item.incoming);
  // The focus stays in the dialog, so Escape comes back to the list.
  const back = useRef<HTMLButtonElement>(null);
  useEffect(() => back.current?.focus(), []);
  return (
    <div className="compare-view" data-testid="compare-view">
      <header className="compare-head">
        <button type="button" onClick={onBack} data-testid="compare-back" ref={back}>
          ← {t("Back to the import")}
        </button>
        {stored.kind === "read" && <Side mark="−" caption={t("In Larkspire")} name={stored.record.name} place={placeOf(item.existing?.location ?? item.similar?.location ?? [])} />}
        <Side mark="+" caption={t("In the import")} name={item.name} place={placeOf(item.location)} />
        <Decision item={item} decision={decision} onChange={onChange} />
      </header>
      {stored.kind === "loading" && <p className="import-running">{t("compare::Loading…")}</p>}
      {stored.kind === "failed" && <p className="error-text">{stored.message}</p>}
      {stored.kind === "read" && <Sections sections={compareSections(normaliseRequest(stored.record.data), incoming, item.differs.includes("examples"))} />}
    </div>
  );
}
