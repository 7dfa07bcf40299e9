// What a body comparison shows: its summary, the list of changes and the listing.
// Each change and each block of changed rows carries its navigation stop.
import { useMemo, useState } from "react";
import { t } from "../../i18n";
import { isSecretName } from "../../stores/vault";
import { maskedValue, maskLine } from "../../ui/requestCompare";
import { blockStarts, diffCount } from "./stops";
import { foldRows, SHOWN_ROWS } from "./listing";
import type { Change, Diff, Row, Summary } from "./types";

export function summaryText(diff: Diff): string {
  if (diff.kind === "text") return diff.changed === 0 ? t("The bodies are the same") : t("{count} line differs|{count} lines differ", { count: diff.changed });
  const count = diffCount(diff);
  if (count === 0) return diff.ignored.length > 0 ? t("The bodies are the same, apart from places not compared") : t("The bodies are the same");
  const text = t("{count} difference|{count} differences", { count });
  return diff.ignored.length > 0 ? `${text} · ${t("in places not compared: {count}", { count: diff.ignored.length })}` : text;
}

function valueText(value: Summary | undefined, masked: boolean): string {
  if (!value) return "";
  if (masked && value.kind === "value") return maskedValue;
  if (value.kind === "value") return value.cut ? `${value.text}…` : value.text;
  if (value.kind === "object") return `{…} ${t("{count} field|{count} fields", { count: value.size })}`;
  if (value.kind === "array") return `[…] ${t("{count} item|{count} items", { count: value.size })}`;
  return value.types.join(" | ");
}

// The JSON type a value summary stands for.
export function typeName(value: Summary): string {
  if (value.kind === "object" || value.kind === "array") return value.kind;
  if (value.kind === "types") return value.types.join(" | ");
  if (value.text.startsWith('"')) return "string";
  if (value.text === "true" || value.text === "false") return "boolean";
  return value.text === "null" ? "null" : "number";
}

const marks = { added: "+", removed: "−", changed: "~", type: "~" } as const;
const lastKeySecret = (path: string) => isSecretName(/(?:\.|\[')([^.[\]']+)'?\]?$/.exec(path)?.[1] ?? "");

// "3 differences · added: 1 · changed: 2": the kinds present, in a fixed order.
export function kindsText(changes: Change[], total: number): string {
  const count = (kind: Change["kind"]) => changes.filter((change) => change.kind === kind).length;
  const kinds: [Change["kind"], string][] = [
    ["added", "compare::added: {count}"],
    ["removed", "removed: {count}"],
    ["changed", "changed: {count}"],
    ["type", "of another type: {count}"],
  ];
  const parts = kinds.filter(([kind]) => count(kind) > 0).map(([kind, text]) => t(text, { count: count(kind) }));
  return [t("{count} difference|{count} differences", { count: total }), ...parts].join(" · ");
}

function ChangeRow({ change, stop, masked, ignore }: { change: Change; stop?: number; masked: boolean; ignore?: (rule: string) => void }) {
  const hide = masked && lastKeySecret(change.path);
  return (
    <li className={`compare-change change-${change.kind}`} data-stop={stop} data-testid="compare-change">
      <span className="compare-mark">{marks[change.kind]}</span>
      <code>{change.path}</code>
      {ignore && (
        <button type="button" className="link" onClick={() => ignore(change.rule)}>
          {t("Do not compare {place}", { place: change.rule })}
        </button>
      )}
      <span className="compare-values">
        {change.left && <span className="compare-left">{valueText(change.left, hide)}</span>}
        {change.left && change.right && " → "}
        {change.right && <span className="compare-right">{valueText(change.right, hide)}</span>}
      </span>
      {change.kind === "type" && change.left && change.right && <span className="muted compare-types">{`${typeName(change.left)} → ${typeName(change.right)}`}</span>}
    </li>
  );
}

export function ChangeList({ diff, firstStop, masked, ignore }: { diff: Extract<Diff, { kind: "json" }>; firstStop: number; masked: boolean; ignore?: (rule: string) => void }) {
  const [showIgnored, setShowIgnored] = useState(false);
  const { changes, more, ignored } = diff;
  return (
    <div className="compare-change-list">
      {changes.length > 0 && (
        <p className="muted compare-kinds" data-testid="compare-kinds">
          {kindsText(changes, changes.length + more)}
        </p>
      )}
      <ul className="compare-changes" data-testid="compare-changes">
        {changes.map((change, index) => (
          <ChangeRow key={index} change={change} stop={firstStop + index} masked={masked} ignore={ignore} />
        ))}
        {more > 0 && <li className="muted">{t("And {count} more difference|And {count} more differences", { count: more })}</li>}
      </ul>
      {ignored.length > 0 && (
        <>
          <button type="button" className="link" aria-expanded={showIgnored} data-testid="compare-ignored-toggle" onClick={() => setShowIgnored(!showIgnored)}>
            {t("In places not compared: {count}", { count: ignored.length })}
          </button>
          {showIgnored && (
            <ul className="compare-changes compare-quiet" data-testid="compare-ignored-changes">
              {ignored.map((change, index) => (
                <ChangeRow key={index} change={change} masked={masked} />
              ))}
            </ul>
          )}
        </>
      )}
    </div>
  );
}

export function Listing({ rows, cut, masked, firstStop }: { rows: Row[]; cut: boolean; masked: boolean; firstStop: number }) {
  const [opened, setOpened] = useState<Set<number>>(new Set());
  const shown = useMemo(() => foldRows(rows, opened).slice(0, SHOWN_ROWS), [rows, opened]);
  const blocks = useMemo(() => blockStarts(rows), [rows]);
  return (
    <div className="compare-listing" data-testid="compare-listing">
      {(cut || shown.length === SHOWN_ROWS) && <p className="body-banner">{t("Only the start is shown: the body is too long to show whole.")}</p>}
      {shown.map((entry, index) =>
        entry.kind === "fold" ? (
          <button key={index} type="button" className="compare-fold" onClick={() => setOpened(new Set([...opened, entry.start]))}>
            {t("{count} line the same|{count} lines the same", { count: entry.count })}
          </button>
        ) : (
          <div key={index} className={`compare-row row-${entry.row.kind}`} data-stop={blocks[entry.at] >= 0 ? firstStop + blocks[entry.at] : undefined}>
            <span className="compare-mark">{entry.row.kind === "left" ? "−" : entry.row.kind === "right" ? "+" : " "}</span>
            <span>{(masked ? maskLine(entry.row.text) : entry.row.text) || " "}</span>
          </div>
        ),
      )}
    </div>
  );
}
