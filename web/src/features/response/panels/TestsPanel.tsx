// What the scripts of a send produced: errors, tests and console lines.
import { t } from "../../../i18n";
import { noticeText, placeLabel } from "../../../scripts";
import type { ScriptReport } from "../../../stores/tabs";

const statusMarks = { passed: "✓", failed: "✗", skipped: "–" } as const;

export function ScriptErrors({ report }: { report: ScriptReport }) {
  return (
    <>
      {report.errors.map((error, index) => (
        <div key={index} className="script-error" data-testid="script-error">
          <strong>{placeLabel(error.event, error.source)}</strong> <span>{error.notice ? noticeText(error.notice) : error.message}</span>
        </div>
      ))}
    </>
  );
}

export function ConsoleLines({ report }: { report: ScriptReport }) {
  if (report.console.length === 0) return null;
  return (
    <>
      <h4>{t("report::Console")}</h4>
      <pre className="script-console selectable" data-testid="script-console">
        {report.console.map((line) => line.text).join("\n")}
      </pre>
    </>
  );
}

export function TestsPanel({ report }: { report: ScriptReport }) {
  const passed = report.tests.filter((test) => test.status === "passed").length;
  return (
    <div className="tests-panel" data-testid="tests-panel">
      <ScriptErrors report={report} />
      {report.tests.length > 0 && (
        <p className="tests-summary" data-testid="tests-summary">
          {t("{passed} of {count} test passed|{passed} of {count} tests passed", { passed, count: report.tests.length })}
        </p>
      )}
      {report.tests.map((test, index) => (
        <div key={index} className={`test-row test-${test.status}`} data-testid="test-row">
          <span className="test-mark">{statusMarks[test.status]}</span>
          <span className="test-name">{test.name || t("(no name)")}</span>
          {test.error && <span className="test-error">{test.error}</span>}
          <span className="muted test-source">{test.source}</span>
        </div>
      ))}
      {report.running && <p className="muted">{t("Running the tests…")}</p>}
      {!report.running && report.tests.length === 0 && report.errors.length === 0 && <p className="muted">{t("No tests: the scripts do not call pm.test.")}</p>}
      <ConsoleLines report={report} />
    </div>
  );
}
