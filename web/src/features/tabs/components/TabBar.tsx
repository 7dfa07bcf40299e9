// The tab bar: one button per open tab, its context menu, and "+" for a new request.
import { useEffect, useRef, useState, type MouseEvent, type RefObject } from "react";
import { deferText, translate } from "../../../i18n";
import { useUi } from "../../../stores/ui";
import { isDirty, shortMethod, type Tab, newRequest, closeTab, closeTabs, useTabs } from "../../../stores/tabs";
import { useTabBarItems } from "../../../ui/slots";

const kindLabels: Partial<Record<Tab["kind"], string>> = {
  runner: deferText("tab::Run"),
  load: deferText("tab::Load test"),
  schedule: deferText("tab::Schedule"),
  docs: deferText("tab::Documentation"),
  mock: deferText("tab::Mock server"),
};
const kindIcons: Record<Tab["kind"], string> = {
  request: "",
  folder: "▭",
  collection: "▤",
  environment: "◎",
  runner: "▶",
  schedule: "◷",
  load: "≋",
  docs: "☰",
  mock: "⇄",
};

function tabMenu(tab: Tab, event: MouseEvent) {
  const ids = () => useTabs.getState().tabs.map((t) => t.id);
  const after = () => ids().slice(ids().indexOf(tab.id) + 1);
  const item = (label: string, pick: () => string[], shortcut?: string) => ({
    label,
    shortcut,
    onSelect: () => void closeTabs(pick()),
  });
  useUi.getState().openMenu(event, [
    item(translate("Close"), () => [tab.id], "Ctrl+W"),
    item(translate("Close others"), () => ids().filter((id) => id !== tab.id)),
    item(translate("Close tabs to the right"), after),
    item(translate("Close saved tabs"), () => useTabs.getState().tabs.filter((t) => !isDirty(t)).map((t) => t.id)),
    { separator: true },
    item(translate("Close all"), ids),
  ]);
}

function TabButton({ tab, index, active }: { tab: Tab; index: number; active: boolean }) {
  const dirty = isDirty(tab);
  const ref = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (active) ref.current?.scrollIntoView({ block: "nearest", inline: "nearest" });
  }, [active]);
  const kind = kindLabels[tab.kind];
  const title = kind ? `${tab.name} · ${translate(kind)}` : tab.name;
  const classes = ["tab", active && "active", tab.preview && "preview", dirty && "dirty"].filter(Boolean).join(" ");
  return (
    <div
      ref={ref}
      className={classes}
      role="tab"
      aria-selected={active}
      title={title}
      data-testid="tab"
      data-id={tab.id}
      data-dirty={dirty}
      data-preview={tab.preview}
      draggable
      onDragStart={(event) => event.dataTransfer.setData("application/x-larkspire-tab", String(index))}
      onDragOver={(event) => event.dataTransfer.types.includes("application/x-larkspire-tab") && event.preventDefault()}
      onDrop={(event) => {
        const from = Number(event.dataTransfer.getData("application/x-larkspire-tab"));
        if (Number.isInteger(from)) useTabs.getState().move(from, index);
      }}
      onMouseDown={(event) => event.button === 0 && useTabs.getState().activate(tab.id)}
      onAuxClick={(event) => event.button === 1 && void closeTab(tab.id)}
      onDoubleClick={() => tab.preview && useTabs.getState().patch(tab.id, { preview: false })}
      onContextMenu={(event) => {
        event.preventDefault();
        tabMenu(tab, event);
      }}
    >
      {tab.kind === "request" ? (
        <span className="tab-method">{shortMethod(tab.draft.method ?? "GET")}</span>
      ) : (
        <span className="tab-icon" aria-hidden>
          {kindIcons[tab.kind]}
        </span>
      )}
      <span className="tab-name" data-testid="tab-name">
        {tab.name}
        {kind && <span className="tab-kind"> · {translate(kind)}</span>}
      </span>
      <button
        type="button"
        className="tab-close"
        title={translate("Close tab")}
        aria-label={translate("Close tab")}
        data-testid="tab-close"
        onMouseDown={(event) => event.stopPropagation()}
        onClick={() => void closeTab(tab.id)}
      >
        {dirty && <span className="tab-dot" data-testid="tab-unsaved" aria-hidden />}
        <span className="tab-x">×</span>
      </button>
    </div>
  );
}

// True while the strip holds more tabs than it shows.
function useOverflow(strip: RefObject<HTMLDivElement | null>, count: number) {
  const [overflows, setOverflows] = useState(false);
  useEffect(() => {
    const element = strip.current;
    if (!element) return;
    const measure = () => setOverflows(element.scrollWidth > element.clientWidth + 1);
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [strip, count]);
  return overflows;
}

// Every open tab in a menu, so that one scrolled out of the strip is one click away.
function openTabList(event: MouseEvent<HTMLButtonElement>) {
  const { tabs, activeId } = useTabs.getState();
  const items = tabs.map((tab) => ({
    label: tab.name,
    checked: tab.id === activeId,
    onSelect: () => {
      useTabs.getState().activate(tab.id);
      const element = document.querySelector(`.tab-strip [data-id="${CSS.escape(tab.id)}"]`);
      element?.scrollIntoView({ block: "nearest", inline: "nearest" });
    },
  }));
  useUi.getState().openMenu(event.currentTarget.getBoundingClientRect(), items, { minWidth: 220, align: "right" });
}

export function TabBar() {
  const { tabs, activeId } = useTabs((s) => ({ tabs: s.tabs, activeId: s.activeId }));
  const endItems = useTabBarItems();
  const strip = useRef<HTMLDivElement>(null);
  const overflows = useOverflow(strip, tabs.length);
  return (
    <div className="tab-bar" data-drag-region>
      <div
        ref={strip}
        className="tab-strip"
        role="tablist"
        onWheel={(event) => {
          event.currentTarget.scrollLeft += event.deltaY + event.deltaX;
        }}
      >
        {tabs.map((tab, index) => (
          <TabButton key={tab.id} tab={tab} index={index} active={tab.id === activeId} />
        ))}
      </div>
      {overflows && (
        <button
          type="button"
          className="tab-list"
          title={translate("All tabs")}
          aria-label={translate("All tabs")}
          aria-haspopup="menu"
          data-testid="tab-list"
          onClick={openTabList}
        >
          ⌄
        </button>
      )}
      <button
        type="button"
        className="tab-new"
        title={`${translate("New request")} (Ctrl+T)`}
        aria-label={translate("New request")}
        data-testid="tab-new"
        onClick={() => void newRequest()}
      >
        +
      </button>
      <div className="tab-bar-end">
        {endItems.map((Item, index) => (
          <Item key={index} />
        ))}
      </div>
    </div>
  );
}
