// Two request documents side by side, part by part: a header with the caller's back
// control, both sides and the caller's own controls, then the parts that differ.
import type { ReactNode } from "react";
import type { RequestData } from "../../core/contract";
import { t } from "../../i18n";
import { compareSections, type Section, type SectionView } from "./sections";
import "./requestCompare.css";

export interface ComparedSide {
  name: string;
  // The place in the collection, as text.
  location: string;
  data: RequestData;
  caption?: string;
  onOpen?: () => void;
}

function Side({ mark, side }: { mark: string; side: ComparedSide }) {
  return (
    <div className="request-compare-side" data-testid="compare-side">
      <span className="request-compare-mark">{mark}</span>
      {side.caption && <span className="muted">{side.caption}</span>}
      <strong>{side.name}</strong>
      <span className="muted">{side.location}</span>
      {side.onOpen && (
        <button type="button" data-testid="compare-side-open" onClick={side.onOpen}>
          {t("Open")}
        </button>
      )}
    </div>
  );
}

function View({ view }: { view: SectionView }) {
  if (view.kind === "rows")
    return (
      <>
        <table className="request-compare-rows">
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
      <pre className="request-compare-lines">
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
    <div className="request-compare-body" data-testid="compare-body">
      {differing.length === 0 && <p data-testid="compare-same">{t("These requests are the same apart from the name and the folder.")}</p>}
      {differing.map((section) => (
        <section key={section.id} data-testid="compare-section" data-part={section.id}>
          <h5>{section.title}</h5>
          {section.views.map((view, index) => (
            <View key={index} view={view} />
          ))}
        </section>
      ))}
      {same.length > 0 && (
        <p className="muted" data-testid="compare-same-parts">
          {t("The same in both: {parts}", { parts: same.map((section) => section.title).join(", ") })}
        </p>
      )}
    </div>
  );
}

export function RequestComparison({ left, right, examplesDiffer, back, children }: { left: ComparedSide; right: ComparedSide; examplesDiffer: boolean; back: ReactNode; children?: ReactNode }) {
  return (
    <div className="request-compare" data-testid="request-compare">
      <header className="request-compare-head">
        {back}
        <Side mark="−" side={left} />
        <Side mark="+" side={right} />
        {children}
      </header>
      <Sections sections={compareSections(left.data, right.data, examplesDiffer)} />
    </div>
  );
}
