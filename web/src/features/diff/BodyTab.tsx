// The Body tab of a comparison: the mode, the places not compared, the summary and the changes.
import type { MouseEvent } from "react";
import { t } from "../../i18n";
import { useUi } from "../../stores/ui";
import { Segmented } from "../../ui/controls";
import { useCompare, type CompareRules } from "./compareStore";
import { ChangeList, Listing, summaryText } from "./DiffParts";
import type { DiffAnswer } from "./types";

export type Mode = "changes" | "fields" | "whole";

function IgnoredButton({ collectionId, rules }: { collectionId: string | null; rules: CompareRules }) {
  const open = (event: MouseEvent<HTMLButtonElement>) => {
    const store = useCompare.getState();
    useUi.getState().openMenu(event.currentTarget.getBoundingClientRect(), [
      { heading: collectionId ? t("Not compared in this collection") : t("Not compared") },
      ...(rules.body.length === 0
        ? [{ label: t("Everything is compared"), disabled: true, onSelect: () => {} }]
        : rules.body.map((rule) => ({ label: rule, checked: true, onSelect: () => store.compareBodyPlace(collectionId, rule) }))),
      { separator: true as const },
      {
        label: t("Add a place…"),
        onSelect: () =>
          void useUi
            .getState()
            .promptFor({ title: t("Do not compare a place in the body"), label: t("JSONPath, or a field name to leave out at any depth"), placeholder: "$.meta.requestId", okLabel: t("Add") })
            .then((text) => text && store.ignoreBodyPlace(collectionId, text)),
      },
    ]);
  };
  return (
    <button type="button" title={t("Places of the body not compared")} data-testid="compare-ignored" onClick={open}>
      {t("Not compared")}
      {rules.body.length > 0 && <span className="badge">{rules.body.length}</span>}
    </button>
  );
}

export interface BodyTabProps {
  note: string | null;
  answer: DiffAnswer | null;
  mode: Mode;
  onMode: (mode: Mode) => void;
  collectionId: string | null;
  rules: CompareRules;
}

export function BodyTab({ note, answer, mode, onMode, collectionId, rules }: BodyTabProps) {
  if (note) return <p className="body-note">{note}</p>;
  if (!answer) return <div className="body-loading" data-testid="compare-loading" />;
  if (!answer.ok) return <p className="error-text">{t("Cannot compare the bodies: {error}", { error: answer.message })}</p>;
  const { diff } = answer;
  const ignore = (rule: string) => useCompare.getState().ignoreBodyPlace(collectionId, rule);
  return (
    <div className="compare-body">
      <div className="body-toolbar">
        {diff.kind === "text" ? (
          <span className="muted">{t("Text is compared line by line")}</span>
        ) : (
          <Segmented
            label={t("Body")}
            value={mode}
            onChange={onMode}
            testId="compare-mode"
            choices={[
              { value: "changes" as Mode, label: t("Differences") },
              { value: "fields" as Mode, label: t("Fields and types"), title: t("Only fields that appeared or went, and values of another type") },
              { value: "whole" as Mode, label: t("Whole body") },
            ]}
          />
        )}
        <span className="body-toolbar-gap" />
        {diff.kind === "json" && <IgnoredButton collectionId={collectionId} rules={rules} />}
      </div>
      <p className="compare-summary" data-testid="compare-summary">
        {summaryText(diff)}
      </p>
      {diff.kind === "text" || mode === "whole" ? <Listing rows={diff.rows} cut={diff.rowsCut} masked={false} firstStop={0} /> : <ChangeList diff={diff} firstStop={0} ignore={ignore} masked={false} />}
    </div>
  );
}
