// Where examples are offered: chips before any answer, a menu in the response's bar,
// and "Save as an example" in the body's toolbar.
import type { TabResponse } from "../../stores/tabs";
import { useTabs, type RequestTab } from "../../stores/tabs";
import { t } from "../../i18n";
import type { ResponseToolProps } from "../../ui/feature";
import { saveAsExample, useTabExamples } from "./examples";
import { openExamplesMenu, showExample } from "./exampleMenu";
import { statusClass } from "./status";

export function ExampleChips({ tab }: { tab: RequestTab }) {
  const examples = useTabExamples(tab);
  if (examples.length === 0) return null;
  return (
    <div className="example-chips" data-testid="example-chips">
      <h4>{t("Saved response examples")}</h4>
      {examples.map((example, index) => (
        <button key={index} type="button" className="example-chip" onClick={() => showExample(tab, index)}>
          {example.code !== null && <span className={`status-pill ${statusClass(example.code)}`}>{example.code}</span>}
          {example.name}
        </button>
      ))}
    </div>
  );
}

export function ExamplesButton({ tab }: ResponseToolProps) {
  const examples = useTabExamples(tab);
  if (examples.length === 0) return null;
  return (
    <button type="button" title={t("Saved response examples")} data-testid="examples-button" onClick={(event) => openExamplesMenu(event, tab, examples)}>
      {t("Examples")}
      <span className="badge">{examples.length}</span>
    </button>
  );
}

// Not for an answer shown from history.
export function SaveExampleButton({ tab }: ResponseToolProps) {
  const restored = useTabs((s) => Boolean((s.responses[tab.id] as TabResponse | undefined)?.status === "done" && (s.responses[tab.id] as Extract<TabResponse, { status: "done" }>).restored));
  if (restored) return null;
  return (
    <button type="button" data-testid="save-example" onClick={() => void saveAsExample(tab.id)}>
      {t("Save as an example")}
    </button>
  );
}
