// The "Find and replace" dialog: the find and replace fields, where to search, the hit list and Replace.
import "./replace.css";
import { useVirtualizer } from "@tanstack/react-virtual";
import { useRef } from "react";
import { t } from "../../i18n";
import { useUi } from "../../stores/ui";
import { useWorkspace } from "../../stores/workspace";
import { Dialog } from "../../ui/Dialog";
import { scopeKey, type Scope } from "./gather";
import { hitPreview } from "./hitPreview";
import type { Group, Hit } from "./hits";
import { replaceDialog } from "./dialog";
import { areaLabel } from "./labels";
import { useFindReplace } from "./useFindReplace";

type Row = { group: Group; hit?: Hit };
type State = ReturnType<typeof useFindReplace>;

function ScopeSelect({ state, opened }: { state: State; opened: Scope }) {
  const { collections, collectionOrder, environments, globals, items } = useWorkspace((s) => s);
  const scopes: { scope: Scope; label: string; group?: string }[] = [
    { scope: { kind: "everywhere" }, label: t("Everywhere") },
    { scope: { kind: "collections" }, label: t("All collections") },
    { scope: { kind: "variables" }, label: t("All environments and globals") },
    ...collectionOrder.map((id) => ({ scope: { kind: "collection", id } as Scope, label: collections[id].name, group: "c" })),
    ...(opened.kind === "folder" && items[opened.id] ? [{ scope: opened, label: t("Folder “{name}”", { name: items[opened.id].name }), group: "c" }] : []),
    ...environments.map((environment) => ({ scope: { kind: "environment", id: environment.id } as Scope, label: environment.name, group: "e" })),
    ...(globals ? [{ scope: { kind: "environment", id: globals.id } as Scope, label: t("Globals"), group: "e" }] : []),
  ];
  const option = (entry: (typeof scopes)[number]) => (
    <option key={scopeKey(entry.scope)} value={scopeKey(entry.scope)}>
      {entry.label}
    </option>
  );
  return (
    <select aria-label={t("Where")} data-testid="replace-scope" value={scopeKey(state.scope)} onChange={(event) => state.setScope(scopes.find((entry) => scopeKey(entry.scope) === event.target.value)!.scope)}>
      {scopes.filter((entry) => !entry.group).map(option)}
      <optgroup label={t("Collections")}>{scopes.filter((entry) => entry.group === "c").map(option)}</optgroup>
      <optgroup label={t("Environments")}>{scopes.filter((entry) => entry.group === "e").map(option)}</optgroup>
    </select>
  );
}

function GroupRow({ group, state }: { group: Group; state: State }) {
  const blocked = state.blocked.has(group.key);
  const selected = group.hits.filter(state.isSelected).length;
  const toggle = () => {
    const ids = new Set(state.exclusions);
    for (const hit of group.hits) {
      if (selected === group.hits.length) ids.add(hit.id);
      else ids.delete(hit.id);
    }
    state.setExclusions(ids);
  };
  const icon = group.target.kind === "request" ? (group.target.method ?? "") : group.target.kind;
  return (
    <div className="replace-group" data-testid="replace-group">
      <input
        type="checkbox"
        aria-label={group.target.name}
        disabled={blocked}
        checked={!blocked && selected === group.hits.length}
        ref={(box) => void (box && (box.indeterminate = !blocked && selected > 0 && selected < group.hits.length))}
        onChange={toggle}
      />
      <span className="replace-icon">{icon}</span>
      <span className="replace-name">{group.target.name}</span>
      <span className="replace-place">{group.target.place}</span>
      {blocked && <span className="replace-blocked">{t("Unsaved changes in an open tab: save or discard them to replace here")}</span>}
      <span className="replace-count">{group.hits.length}</span>
    </div>
  );
}

function HitRow({ hit, blocked, state }: { hit: Hit; blocked: boolean; state: State }) {
  const preview = hitPreview(hit);
  const toggle = () => {
    const ids = new Set(state.exclusions);
    if (ids.has(hit.id)) ids.delete(hit.id);
    else ids.add(hit.id);
    state.setExclusions(ids);
  };
  return (
    <div className="replace-hit" data-testid="replace-hit">
      <input type="checkbox" aria-label={t("Replace this match")} disabled={blocked} checked={!blocked && state.isSelected(hit)} onChange={toggle} />
      <span className="replace-area">
        {areaLabel(hit.field.area)}
        {hit.field.key && (hit.field.part === "value" || hit.field.area === "pathVariable" || hit.field.area === "message") ? ` ${hit.field.key}` : ""}
      </span>
      <span className="replace-preview">
        {preview.before}
        <s>{preview.match}</s>
        {preview.replacement && <ins>{preview.replacement}</ins>}
        {preview.after}
      </span>
    </div>
  );
}

function HitList({ state }: { state: State }) {
  const rows: Row[] = state.groups.flatMap((group) => [{ group }, ...group.hits.map((hit) => ({ group, hit }))]);
  const box = useRef<HTMLDivElement>(null);
  const list = useVirtualizer({ count: rows.length, getScrollElement: () => box.current, estimateSize: (at) => (rows[at].hit ? 28 : 34), overscan: 12 });
  return (
    <div className="replace-list" ref={box} data-testid="replace-list">
      <div style={{ height: list.getTotalSize(), position: "relative" }}>
        {list.getVirtualItems().map((item) => {
          const row = rows[item.index];
          return (
            <div key={item.key} style={{ position: "absolute", top: item.start, left: 0, right: 0, height: item.size }}>
              {row.hit ? <HitRow hit={row.hit} blocked={state.blocked.has(row.group.key)} state={state} /> : <GroupRow group={row.group} state={state} />}
            </div>
          );
        })}
      </div>
    </div>
  );
}

function Results({ state }: { state: State }) {
  if (state.gathering) return <div className="spinner" data-testid="replace-gathering" />;
  if (state.pattern === null)
    return <p className="replace-note">{t("Type the text to find in URLs, headers, bodies, auth, scripts, descriptions and variables. A replacement is saved at once and can be undone while this window is open.")}</p>;
  if (!state.pattern.ok) return <p className="replace-note error">{t("Not a valid regular expression: {error}", { error: state.pattern.error })}</p>;
  if (state.groups.length === 0) return <p className="replace-note">{t("Nothing found.")}</p>;
  const all = state.groups.flatMap((group) => group.hits);
  const selectable = state.groups.filter((group) => !state.blocked.has(group.key)).flatMap((group) => group.hits);
  const everySelected = selectable.length > 0 && selectable.every(state.isSelected);
  return (
    <>
      <label className="replace-all">
        <input type="checkbox" checked={everySelected} onChange={() => state.setExclusions(everySelected ? new Set(selectable.map((hit) => hit.id)) : new Set())} />
        <span data-testid="replace-summary">
          {t("{count} match|{count} matches", { count: all.length })} {t("in {count} place|in {count} places", { count: state.groups.length })}
        </span>
      </label>
      <HitList state={state} />
    </>
  );
}

function FindReplace({ opened, onClose }: { opened: Scope; onClose: () => void }) {
  const state = useFindReplace(opened);
  const footer = (
    <>
      <span className="replace-result" data-testid="replace-result">{state.result}</span>
      {state.canUndo && (
        <button type="button" data-testid="replace-undo" disabled={state.busy} onClick={() => void state.doUndo()}>
          {t("Undo")}
        </button>
      )}
      <button type="button" onClick={onClose}>
        {t("Close")}
      </button>
      <button type="button" className="primary" data-testid="replace-run" disabled={state.busy || state.selectedCount === 0 || !state.pattern?.ok} onClick={() => void state.doReplace()}>
        {state.selectedCount > 0 ? t("Replace {count}", { count: state.selectedCount }) : t("Replace")}
      </button>
    </>
  );
  return (
    <Dialog title={t("Find and replace")} onClose={onClose} width={900} footer={footer} testId="replace-dialog" dismissable={!state.busy}>
      <div className="replace-fields">
        <input aria-label={t("Find")} data-testid="replace-find" placeholder={t("Find")} value={state.find} onChange={(event) => state.setFind(event.target.value)} data-autofocus />
        <label>
          <input type="checkbox" checked={state.matchCase} onChange={(event) => state.setMatchCase(event.target.checked)} /> {t("Match case")}
        </label>
        <label>
          <input type="checkbox" data-testid="replace-regex" checked={state.regex} onChange={(event) => state.setRegex(event.target.checked)} /> {t("Regular expression")}
        </label>
        <input aria-label={t("Replace with")} data-testid="replace-with" placeholder={t("Replace with")} value={state.replace} onChange={(event) => state.setReplace(event.target.value)} />
        <ScopeSelect state={state} opened={opened} />
      </div>
      <Results state={state} />
    </Dialog>
  );
}

export function ReplaceDialog() {
  const opened = useUi((state) => state.dialogs[replaceDialog] as Scope | undefined);
  if (!opened) return null;
  return <FindReplace opened={opened} onClose={() => useUi.getState().closeDialog(replaceDialog)} />;
}
