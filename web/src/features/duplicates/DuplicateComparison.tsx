// A member of a group beside the group's first member, both read from the core.
import type { DuplicateGroup } from "../../core/contract";
import { t } from "../../i18n";
import { normaliseRequest, openRequest } from "../../stores/tabs";
import { RequestComparison, useStoredRequests } from "../../ui/requestCompare";

type Member = DuplicateGroup["members"][number];

export function DuplicateComparison({ first, member, onBack }: { first: Member; member: Member; onBack: () => void }) {
  const stored = useStoredRequests([first.id, member.id]);
  const back = (
    <button type="button" data-testid="duplicates-back" onClick={onBack}>
      ← {t("Back to duplicates")}
    </button>
  );
  if (stored.kind !== "read")
    return (
      <div className="duplicate-compare" data-testid="duplicate-compare">
        {back}
        {stored.kind === "loading" ? <div className="spinner" role="progressbar" aria-label={t("Loading")} /> : <p className="note warning">{stored.message}</p>}
      </div>
    );
  const side = (of: Member, at: number) => ({
    name: of.name,
    location: of.location,
    data: normaliseRequest(stored.records[at].data),
    onOpen: () => void openRequest(of.id, { preview: false }),
  });
  return (
    <div className="duplicate-compare" data-testid="duplicate-compare">
      <RequestComparison left={side(first, 0)} right={side(member, 1)} examplesDiffer={member.differs.includes("examples")} back={back} />
    </div>
  );
}
