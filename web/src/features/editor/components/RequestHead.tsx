// The request's place, its name, its undefined names, Save and the More menu.
import { useEffect, useRef, useState } from "react";
import type { BuiltRequest } from "../../../requests";
import { t } from "../../../i18n";
import { useUi } from "../../../stores/ui";
import { useWorkspace } from "../../../stores/workspace";
import { isDirty, patchTab, saveTab, type RequestTab } from "../../../stores/tabs";
import { shortcutText } from "../../../ui/shortcuts";
import { openDefineVars } from "../../../stores/defineVars";
import type { RequestDocument } from "../../../requests/document";
import { MoreMenu } from "./MoreMenu";

interface Crumb {
  id: string;
  name: string;
}

function useCrumbs(tab: RequestTab): Crumb[] {
  const { items, collections } = useWorkspace((state) => ({ items: state.items, collections: state.collections }));
  if (!tab.collectionId || !tab.itemId) return [];
  const crumbs: Crumb[] = [];
  const seen = new Set<string>();
  for (let id = tab.parentId; id && !seen.has(id); id = items[id]?.parentId ?? null) {
    seen.add(id);
    crumbs.unshift({ id, name: items[id]?.name ?? "" });
  }
  const collection = collections[tab.collectionId];
  if (collection) crumbs.unshift({ id: collection.id, name: collection.name });
  return crumbs;
}

function showInSidebar(id: string) {
  const workspace = useWorkspace.getState();
  if (workspace.items[id]) workspace.expandTo(id);
  workspace.setExpanded(id, true);
  useUi.getState().set({ section: "collections" });
}

// The name is the tab's as it is typed, so that a save from the keyboard (which never
// blurs the field) takes it; a blank name is not taken, and Escape gives back the name
// the field had when it got the focus.
function NameField({ tab }: { tab: RequestTab }) {
  const [text, setText] = useState(tab.name);
  const atFocus = useRef(tab.name);
  useEffect(() => {
    setText((current) => (current.trim() === tab.name ? current : tab.name));
  }, [tab.name]);
  const change = (value: string) => {
    setText(value);
    const name = value.trim();
    if (name !== "" && name !== tab.name) patchTab(tab.id, { name });
  };
  return (
    <input
      className="request-name"
      aria-label={t("Request name")}
      data-testid="request-name"
      value={text}
      onFocus={() => (atFocus.current = tab.name)}
      onChange={(event) => change(event.target.value)}
      onBlur={() => setText(tab.name)}
      onKeyDown={(event) => {
        if (event.key === "Enter") event.currentTarget.blur();
        if (event.key === "Escape") change(atFocus.current);
      }}
    />
  );
}

// The names left unresolved in the built request.
function UndefinedChip({ names, collectionId }: { names: string[]; collectionId: string | null }) {
  if (names.length === 0) return null;
  const list = names.map((name) => `{{${name}}}`).join(", ");
  const define = () => openDefineVars({ names: names.map((name) => ({ name })), collectionId, source: t("used in this request") });
  return (
    <button type="button" className="undefined-chip" data-testid="undefined-chip" title={t("Not defined: {names}. Click to define.|Not defined: {names}. Click to define.", { names: list, count: names.length })} onClick={define}>
      {t("{count} undefined|{count} undefined", { count: names.length })}
    </button>
  );
}

export function RequestHead({ tab, request, built }: { tab: RequestTab; request: RequestDocument; built: BuiltRequest | null }) {
  const crumbs = useCrumbs(tab);
  const isNew = !tab.itemId;
  const saveShortcut = shortcutText({ code: "KeyS" });
  return (
    <div className="request-head" data-testid="request-head">
      <nav className="crumbs" aria-label={t("Place")}>
        {isNew && <span className="crumb muted">{t("Not saved to a collection")}</span>}
        {crumbs.map((crumb) => (
          <button key={crumb.id} type="button" className="crumb link" onClick={() => showInSidebar(crumb.id)}>
            {crumb.name}
          </button>
        ))}
      </nav>
      <NameField key={tab.id} tab={tab} />
      <UndefinedChip names={built?.unresolved ?? []} collectionId={tab.collectionId} />
      <button
        type="button"
        className={isDirty(tab) || isNew ? "primary" : ""}
        data-testid="request-save"
        title={t("Save ({shortcut})", { shortcut: saveShortcut })}
        onClick={() => void saveTab(tab.id)}
      >
        {isNew ? t("Save to…") : t("Save")}
      </button>
      <MoreMenu tab={tab} request={request} />
    </div>
  );
}
