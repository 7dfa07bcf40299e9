// The pass conditions of a load test: a metric of all requests or of one, and its bound.
import { t } from "../../i18n";
import type { RunItem } from "../../runs";
import { defaultBound, metricLabel, metricUnit } from "./conditions";
import { NumberField } from "./fields";
import { metrics, newThreshold, type LoadSettings, type Metric, type Threshold } from "./settings";

const boundStep = (metric: Metric) => (metric === "apdex" ? 0.01 : metric === "errors" ? 0.1 : 1);
const isAtLeast = (metric: Metric) => metric === "rps" || metric === "apdex";

interface ConditionsEditorProps {
  settings: LoadSettings;
  requests: RunItem[];
  running: boolean;
  onChange: (patch: Partial<LoadSettings>) => void;
}

function ConditionRow({ threshold, index, props }: { threshold: Threshold; index: number; props: ConditionsEditorProps }) {
  const { settings, requests, running, onChange } = props;
  const change = (patch: Partial<Threshold>) => onChange({ thresholds: settings.thresholds.map((other, at) => (at === index ? { ...other, ...patch } : other)) });
  const { metric } = threshold;
  return (
    <li className="load-condition" data-testid="load-condition">
      <select aria-label={t("Metric")} data-testid="condition-metric" value={metric} disabled={running} onChange={(event) => change({ metric: event.target.value as Metric, value: defaultBound(event.target.value as Metric) })}>
        {metrics.map((each) => (
          <option key={each} value={each}>
            {metricLabel(each)}
          </option>
        ))}
      </select>
      <select aria-label={t("Requests of the condition")} data-testid="condition-request" value={threshold.request ?? ""} disabled={running} onChange={(event) => change({ request: event.target.value || null })}>
        <option value="">{t("All requests")}</option>
        {requests.map((request) => (
          <option key={request.id} value={request.id}>
            {request.name}
          </option>
        ))}
      </select>
      <span data-testid="condition-sense">{isAtLeast(metric) ? t("at least") : t("at most")}</span>
      <NumberField label={t("Bound")} testId="condition-bound" value={threshold.value} step={boundStep(metric)} disabled={running} onChange={(value) => change({ value })} />
      <span data-testid="condition-unit">{metricUnit(metric)}</span>
      {metric === "apdex" && (
        <>
          <span>{t("with T")}</span>
          <NumberField label={t("Apdex T")} testId="condition-apdex-t" value={settings.apdexMs} min={1} disabled={running} onChange={(apdexMs) => onChange({ apdexMs })} />
          <span>{t("ms")}</span>
        </>
      )}
      <button type="button" aria-label={t("Remove the condition")} title={t("Remove the condition")} data-testid="condition-remove" disabled={running} onClick={() => onChange({ thresholds: settings.thresholds.filter((_, at) => at !== index) })}>
        ×
      </button>
    </li>
  );
}

export function ConditionsEditor(props: ConditionsEditorProps) {
  const { settings, running, onChange } = props;
  return (
    <section className="load-conditions" data-testid="load-conditions">
      <h3>{t("Pass conditions")}</h3>
      {settings.thresholds.length === 0 ? (
        <p className="load-note">{t("With conditions, the test says whether it passed: p95 at most 500 ms, errors at most 1 %, and so on.")}</p>
      ) : (
        <ul className="load-condition-list">
          {settings.thresholds.map((threshold, index) => (
            <ConditionRow key={index} threshold={threshold} index={index} props={props} />
          ))}
        </ul>
      )}
      <button type="button" data-testid="condition-add" disabled={running} onClick={() => onChange({ thresholds: [...settings.thresholds, newThreshold()] })}>
        {t("Add a condition")}
      </button>
    </section>
  );
}
