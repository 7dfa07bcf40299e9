// The Duplicates panel of a collection tab: requests that call the same endpoint,
// each group with its members, and the groups marked as not duplicates.
import "./duplicates.css";
import { useState } from "react";
import type { DuplicateGroup } from "../../core/contract";
import { t } from "../../i18n";
import { openRequest } from "../../stores/tabs";
import { useDeleteNode } from "../../ui/slots";
import { DuplicateComparison } from "./DuplicateComparison";
import { groupPairs } from "./pairs";
import { pairsOfGroups, useDuplicates } from "./store";
import { useGroups } from "./useGroups";

// The core's names of a request's parts, as they are shown.
const partNames: Record<string, string> = { url: "URL", examples: "saved examples" };

function memberNote(group: DuplicateGroup, at: number): string | null {
  const member = group.members[at];
  const source = member.copyOf ? group.members.find((other) => other.id === member.copyOf) : undefined;
  if (source) return t("copy of “{name}”", { name: source.name });
  if (at > 0 && member.differs.length > 0) return t("differs: {parts}", { parts: member.differs.map((part) => partNames[part] ?? part).join(", ") });
  return null;
}

type Compared = { first: DuplicateGroup["members"][number]; member: DuplicateGroup["members"][number] };

function Group({ group, onCompare }: { group: DuplicateGroup; onCompare: (compared: Compared) => void }) {
  const deleteNode = useDeleteNode();
  const [method, ...rest] = group.endpoint.split(" ");
  return (
    <section className="duplicate-group" data-testid="duplicate-group">
      <header className="duplicate-head">
        <span className={`method method-${method.toLowerCase()}`}>{method}</span>
        <code className="duplicate-endpoint">{rest.join(" ")}</code>
        <span className="muted">{t("{count} request|{count} requests", { count: group.members.length })}</span>
        <button type="button" data-testid="duplicates-ignore" title={t("Hide this group: these requests are meant to be separate.")} onClick={() => void useDuplicates.getState().ignore(groupPairs(group))}>
          {t("Not duplicates")}
        </button>
      </header>
      {group.members.map((member, at) => {
        const note = memberNote(group, at);
        return (
          <div key={member.id} className="duplicate-member" data-testid="duplicate-member">
            <span className="duplicate-name">{member.name}</span>
            <span className="muted">{member.location}</span>
            {note && <span className="duplicate-note" data-testid="duplicate-note">{note}</span>}
            <span className="duplicate-actions">
              <button type="button" data-testid="duplicate-open" onClick={() => void openRequest(member.id, { preview: false })}>
                {t("Open")}
              </button>
              {at > 0 && (
                <button type="button" data-testid="duplicate-compare-with" onClick={() => onCompare({ first: group.members[0], member })}>
                  {t("Compare with “{name}”", { name: group.members[0].name })}
                </button>
              )}
              {deleteNode && (
                <button type="button" className="danger" data-testid="duplicate-delete" onClick={() => void deleteNode(member.id)}>
                  {t("Delete")}
                </button>
              )}
            </span>
          </div>
        );
      })}
    </section>
  );
}

export function DuplicatesPanel({ collectionId }: { collectionId: string }) {
  const { groups, shown } = useGroups(collectionId);
  const hidden = (groups?.length ?? 0) - shown.length;
  const [compared, setCompared] = useState<Compared | null>(null);
  if (compared)
    return (
      <div className="duplicates-panel" data-testid="duplicates-panel">
        <DuplicateComparison first={compared.first} member={compared.member} onBack={() => setCompared(null)} />
      </div>
    );
  return (
    <div className="duplicates-panel" data-testid="duplicates-panel">
      <p className="note">{t("Requests that call the same endpoint: the same method, address, path and query keys. Ids, numbers and variables in the path do not count, nor does the name.")}</p>
      {groups === undefined && <div className="spinner" role="progressbar" aria-label={t("Loading")} />}
      {groups?.length === 0 && <p data-testid="duplicates-none">{t("No duplicates: every request here calls its own endpoint.")}</p>}
      {shown.map((group) => (
        <Group key={group.endpoint} group={group} onCompare={setCompared} />
      ))}
      {hidden > 0 && (
        <p className="muted" data-testid="duplicates-hidden">
          {t("{count} group is marked as not duplicates.|{count} groups are marked as not duplicates.", { count: hidden })}{" "}
          <button type="button" className="link" data-testid="duplicates-show" onClick={() => void useDuplicates.getState().unignore(pairsOfGroups(groups ?? []))}>
            {t("Show them again")}
          </button>
        </p>
      )}
    </div>
  );
}
