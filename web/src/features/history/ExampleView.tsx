// A saved example shown in place of the response: its body or headers, read-only.
import { useState } from "react";
import type { ExampleRow } from "../../core/contract";
import { t } from "../../i18n";
import { useSettings } from "../../stores/settings";
import type { RequestTab } from "../../stores/tabs";
import { useUi } from "../../stores/ui";
import { copyText } from "../../ui/clipboard";
import { CodeEditor } from "../../ui/code";
import { Segmented } from "../../ui/controls";
import { LayoutButton } from "../../ui/LayoutButton";
import { openExamplesMenu, showExample } from "./exampleMenu";
import { deleteExample, useTabExamples } from "./examples";
import { statusClass } from "./status";

// The JSON re-indented, or null when it does not read.
function prettyOf(body: string): string | null {
  try {
    return JSON.stringify(JSON.parse(body), null, 2);
  } catch {
    return null;
  }
}

function ExampleBody({ example }: { example: ExampleRow }) {
  const pretty = example.language === "json" ? prettyOf(example.body) : null;
  const [form, setForm] = useState<"pretty" | "raw">("pretty");
  const wrap = useSettings((s) => s.wrapResponse);
  const text = pretty !== null && form === "pretty" ? pretty : example.body;
  const copy = () =>
    void copyText(text).then(
      () => useUi.getState().toast(t("Body copied"), "success"),
      () => {},
    );
  return (
    <div className="body-panel">
      <div className="body-toolbar">
        {pretty !== null ? (
          <Segmented label={t("Body")} value={form} onChange={setForm} choices={[{ value: "pretty" as const, label: t("Pretty") }, { value: "raw" as const, label: t("Raw") }]} />
        ) : (
          <span className="muted">{example.language}</span>
        )}
        {example.request && (
          <code className="example-request" title={t("The request this example was saved for")}>
            {example.request}
          </code>
        )}
        <span className="body-toolbar-gap" />
        <button type="button" aria-pressed={wrap} onClick={() => useSettings.getState().update({ wrapResponse: !wrap })}>
          {t("Wrap long lines")}
        </button>
        <button type="button" onClick={copy}>
          {t("Copy the body")}
        </button>
      </div>
      {example.body === "" ? (
        <p className="body-note">{t("This example has no body.")}</p>
      ) : (
        <CodeEditor value={text} readOnly language={example.language} wrap={wrap} label={t("Body")} testId="example-body" />
      )}
    </div>
  );
}

function ExampleHeaders({ example }: { example: ExampleRow }) {
  return (
    <table className="example-headers" data-testid="example-headers">
      <tbody>
        {example.headers.map((header, index) => (
          <tr key={index} className={header.enabled === false ? "muted" : ""}>
            <th>{header.key}</th>
            <td>{header.value}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

export function ExampleView({ tab }: { tab: RequestTab }) {
  const examples = useTabExamples(tab);
  const [panel, setPanel] = useState<"body" | "headers">("body");
  const example = examples[tab.example ?? -1];
  if (!example) return null;
  return (
    <div className="response-done example-view" data-testid="example-view">
      <div className="response-bar">
        <div className="response-panels" role="tablist">
          <button type="button" role="tab" aria-selected={panel === "body"} onClick={() => setPanel("body")}>
            {t("Body")}
          </button>
          <button type="button" role="tab" aria-selected={panel === "headers"} onClick={() => setPanel("headers")}>
            {t("Headers")}
            <span className="badge">{example.headers.length}</span>
          </button>
        </div>
        <button type="button" title={t("Saved response examples")} data-testid="example-name" onClick={(event) => examples.length > 1 && openExamplesMenu(event, tab, examples)}>
          {t("Example: {name}", { name: example.name })}
        </button>
        <span className={`status-pill ${example.code === null ? "" : statusClass(example.code)}`} data-testid="example-status">
          {`${example.code ?? ""} ${example.status}`.trim()}
        </span>
        <span className="body-toolbar-gap" />
        {example.id !== null && (
          <button type="button" className="danger" data-testid="example-delete" onClick={() => void deleteExample(tab.id, example)}>
            {t("Delete the example")}
          </button>
        )}
        <button type="button" data-testid="example-close" onClick={() => showExample(tab, null)}>
          {t("Close the example")}
        </button>
        <LayoutButton />
      </div>
      <div className="response-panel">{panel === "body" ? <ExampleBody example={example} /> : <ExampleHeaders example={example} />}</div>
    </div>
  );
}

