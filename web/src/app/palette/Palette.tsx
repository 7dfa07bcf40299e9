// The command palette: search the saved requests by name, URL or folder, or type > for commands.
import "./palette.css";
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { t } from "../../i18n";
import { openRequest, useTabs } from "../../stores/tabs";
import { useUi } from "../../stores/ui";
import { useWorkspace, type WorkspaceState } from "../../stores/workspace";
import { isMac } from "../../ui/shortcuts";
import type { CommandRouter } from "../commands";
import { paletteCommands } from "./commands";
import { paletteSearch, type Entry, type PaletteRequest } from "./results";

export const paletteDialog = "palette";

export function togglePalette(): void {
  const ui = useUi.getState();
  if (ui.dialogs[paletteDialog]) ui.closeDialog(paletteDialog);
  else ui.openDialog(paletteDialog, true);
}

const groupTitles = () => ({ "Recent and open": t("palette::Recent and open"), Requests: t("palette::Requests"), Commands: t("palette::Commands") });

const closePalette = () => useUi.getState().closeDialog(paletteDialog);

// Every request in workspace order: collections in their order, each depth-first.
function workspaceRequests(workspace: Pick<WorkspaceState, "collections" | "collectionOrder" | "items" | "children">): PaletteRequest[] {
  const found: PaletteRequest[] = [];
  const walk = (key: string, place: string[]) => {
    for (const id of workspace.children[key] ?? []) {
      const item = workspace.items[id];
      if (!item) continue;
      if (item.kind === "folder") walk(id, [...place, item.name]);
      else found.push({ id, name: item.name, method: item.method ?? "GET", url: item.url ?? "", place: place.join(" › ") });
    }
  };
  for (const id of workspace.collectionOrder) {
    const collection = workspace.collections[id];
    if (collection) walk(`c:${id}`, [collection.name]);
  }
  return found;
}

function openEntry(entry: Entry, pinned: boolean): void {
  closePalette();
  if (entry.kind === "command") return entry.command.run();
  const workspace = useWorkspace.getState();
  workspace.expandTo(entry.request.id);
  workspace.select(entry.request.id);
  void openRequest(entry.request.id, { preview: !pinned });
}

function Marked({ text, positions }: { text: string; positions: number[] }) {
  if (positions.length === 0) return <>{text}</>;
  const marked = new Set(positions);
  return <>{[...text].map((char, index) => (marked.has(index) ? <mark key={index}>{char}</mark> : char))}</>;
}

function EntryRow({ entry, selected, onOpen }: { entry: Entry; selected: boolean; onOpen: (pinned: boolean) => void }) {
  const row = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (selected) row.current?.scrollIntoView({ block: "nearest" });
  }, [selected]);
  return (
    <div ref={row} role="option" aria-selected={selected} className={`palette-entry${selected ? " selected" : ""}`} data-testid="palette-entry" onMouseDown={(event) => event.preventDefault()} onClick={(event) => onOpen(isMac() ? event.metaKey : event.ctrlKey)}>
      {entry.kind === "request" ? (
        <>
          <span className="method">{entry.request.method}</span>
          <span className="palette-name">
            <Marked text={entry.request.name} positions={entry.positions} />
          </span>
          <span className="muted palette-place">{entry.request.place}</span>
          <span className="muted palette-url">{entry.request.url}</span>
        </>
      ) : (
        <>
          <span className="palette-name">
            <Marked text={entry.command.title} positions={entry.positions} />
          </span>
          {entry.command.hint && <kbd>{entry.command.hint}</kbd>}
        </>
      )}
    </div>
  );
}

function PaletteBox({ router }: { router: CommandRouter }) {
  const [text, setText] = useState("");
  const [selected, setSelected] = useState(0);
  const workspace = useWorkspace((state) => ({ collections: state.collections, collectionOrder: state.collectionOrder, items: state.items, children: state.children }));
  const openIds = useTabs((state) => state.tabs.flatMap((tab) => (tab.kind === "request" && tab.itemId ? [tab.itemId] : [])));
  const requests = useMemo(() => workspaceRequests(workspace), [workspace]);
  const commands = useMemo(() => paletteCommands(router), [router]);
  // Indexed once per change of the workspace, not on every key.
  const search = useMemo(() => paletteSearch(requests), [requests]);
  const groups = useMemo(() => search(text, openIds, commands), [search, text, openIds, commands]);
  const entries = groups.flatMap((group) => group.entries);
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === "Escape") closePalette();
    else if (event.key === "ArrowDown") setSelected((index) => Math.min(entries.length - 1, index + 1));
    else if (event.key === "ArrowUp") setSelected((index) => Math.max(0, index - 1));
    else if (event.key === "Enter" && entries[selected]) openEntry(entries[selected], isMac() ? event.metaKey : event.ctrlKey);
    else return;
    event.preventDefault();
    event.stopPropagation();
  };
  let index = 0;
  return (
    <div className="palette-backdrop" onMouseDown={(event) => event.target === event.currentTarget && closePalette()}>
      <div className="palette" role="dialog" aria-label={t("Search requests")} data-testid="palette" onKeyDown={onKeyDown}>
        <input
          autoFocus
          data-testid="palette-input"
          placeholder={t("Search requests by name, URL or folder…   Type > for commands")}
          value={text}
          onChange={(event) => {
            setText(event.target.value);
            setSelected(0);
          }}
        />
        <div className="palette-list" role="listbox">
          {entries.length === 0 && <p className="muted palette-empty">{t("Nothing found")}</p>}
          {groups.map((group) => (
            <div key={group.title ?? "commands"}>
              {group.title && <h3 className="palette-group">{groupTitles()[group.title]}</h3>}
              {group.entries.map((entry) => {
                const at = index++;
                return <EntryRow key={`${entry.kind}-${at}`} entry={entry} selected={at === selected} onOpen={(pinned) => openEntry(entry, pinned)} />;
              })}
            </div>
          ))}
        </div>
        <footer className="palette-footer muted">
          <kbd>↑↓</kbd> {t("palette::move")} <kbd>↵</kbd> {t("palette::open")} <kbd>{isMac() ? "⌘↵" : "Ctrl+↵"}</kbd> {t("palette::open in a new tab")} <kbd>esc</kbd> {t("palette::close")}
        </footer>
      </div>
    </div>
  );
}

export function Palette({ router }: { router: CommandRouter }) {
  const open = useUi((state) => Boolean(state.dialogs[paletteDialog]));
  return open ? <PaletteBox router={router} /> : null;
}
