// The application root: layout, theme and zoom, language, global subscriptions,
// every feature's dialogs, and the confirm, prompt, menu and toast layers last.
import { useEffect, useMemo, useReducer, type ComponentType } from "react";
import { coreApi } from "../core/current";
import { languageReady, loadLanguage, setUiLanguage, uiLanguage } from "../i18n";
import { flushAll } from "../stores/persist";
import { useSettings } from "../stores/settings";
import { useTabs } from "../stores/tabs";
import { useUi } from "../stores/ui";
import type { FeatureModule } from "../ui/feature";
import { ConfirmLayer, MenuLayer, PromptLayer, Toasts } from "../ui/Layers";
import { FeatureSlotsContext } from "../ui/slots";
import { ViewBoundary } from "../ui/ViewBoundary";
import { commandRouter } from "./commands";
import { Palette, togglePalette } from "./palette/Palette";
import { keyAction, menuAllowed, modalOpen, paletteOpen } from "./keyHandling";
import { dropRepeats, type CommandSource } from "./shortcutKeys";
import { activateTabAt, cycleTabs, viewCommands } from "./viewCommands";
import { Splitter } from "./Splitter";
import { followThemeAndZoom } from "./theme";
import { Welcome } from "./Welcome";

const editable = "input, textarea, [contenteditable=true], .cm-editor, .selectable";

function useRootClasses() {
  const hidden = useSettings((state) => state.sidebarHidden);
  useEffect(() => {
    const root = document.documentElement.classList;
    root.add("app", coreApi().isDesktop ? "is-desktop" : "is-browser");
    if (/mac/i.test(navigator.platform)) root.add("is-mac");
    root.toggle("sidebar-hidden", hidden);
  }, [hidden]);
}

function useGlobalSubscriptions(run: (id: string) => boolean) {
  useEffect(() => {
    const api = coreApi();
    const firstOf = dropRepeats();
    const runOnce = (id: string, source: CommandSource) => firstOf(id, source) && run(id);
    // Registered on the window in the capture phase, so a shortcut wins over the
    // control that has the focus; what it runs reaches no other handler.
    const onShortcut = (event: KeyboardEvent) => {
      const action = keyAction(event, { modalOpen: modalOpen(), paletteOpen: paletteOpen(), tabCount: useTabs.getState().tabs.length });
      if (!action) return;
      event.preventDefault();
      if (action.kind === "cycle") cycleTabs(action.step);
      else if (action.kind === "tab") activateTabAt(action.index);
      else {
        event.stopPropagation();
        runOnce(action.id, "key");
      }
    };
    window.addEventListener("keydown", onShortcut, true);
    const stops = [
      api.onMenu((id) => menuAllowed(id, modalOpen()) && runOnce(id, "menu")),
      api.onFileDrop((drop) => {
        if (drop.type === "over") useUi.getState().set({ dropActive: true });
        else if (drop.type === "leave") useUi.getState().set({ dropActive: false });
        else {
          useUi.getState().set({ dropActive: false });
          if (drop.paths.length > 0) useUi.getState().openDialog("importPaths", drop.paths);
        }
      }),
      api.onCloseRequested(() => void flushAll().finally(() => api.closeWindow().catch(() => {}))),
    ].map((pending) => pending.catch(() => () => {}));
    const stopTheme = followThemeAndZoom();
    const noContextMenu = (event: MouseEvent) => {
      if (!(event.target as Element | null)?.closest?.(editable)) event.preventDefault();
    };
    document.addEventListener("contextmenu", noContextMenu);
    // Marked regions (the welcome view, the empty part of the tab bar...) move the window.
    const dragWindow = (event: MouseEvent) => {
      const target = event.target as Element | null;
      if (event.button !== 0 || !target?.closest?.(".drag-region") || target.closest("button, input, select, textarea, a, [role=tab]")) return;
      void api.startDragging().catch(() => {});
    };
    document.addEventListener("mousedown", dragWindow);
    return () => {
      window.removeEventListener("keydown", onShortcut, true);
      document.removeEventListener("mousedown", dragWindow);
      stops.forEach((stop) => void stop.then((remove) => remove()));
      stopTheme();
      document.removeEventListener("contextmenu", noContextMenu);
    };
  }, [run]);
}

const Nothing: ComponentType = () => null;

// The chosen language once its texts have loaded; until then the one shown before.
function useShownLanguage(language: string): string {
  const [, loaded] = useReducer((count: number) => count + 1, 0);
  useEffect(() => {
    if (!languageReady(language)) void loadLanguage(language).then(loaded, () => {});
  }, [language]);
  return languageReady(language) ? language : uiLanguage();
}

export function App({ features }: { features: FeatureModule[] }) {
  const language = useSettings((state) => state.language);
  const shown = useShownLanguage(language);
  setUiLanguage(shown);
  useEffect(() => {
    coreApi()
      .setLanguage(language)
      .catch(() => {});
  }, [language]);
  const slots = useMemo(
    () => ({
      settingsPages: features.flatMap((feature) => feature.settingsPages ?? []),
      tabBarItems: features.flatMap((feature) => feature.tabBarItems ?? []),
      RequestView: features.find((feature) => feature.RequestView)?.RequestView,
      ResponseView: features.find((feature) => feature.ResponseView)?.ResponseView,
      requestActions: features.flatMap((feature) => feature.requestActions ?? []),
      runCommand: commandRouter(features).run,
      activityItems: features.flatMap((feature) => feature.activityItems ?? []),
      tabViews: Object.assign({}, ...features.map((feature) => feature.tabViews ?? {})),
      collectionPanels: features.flatMap((feature) => feature.collectionPanels ?? []),
      collectionMenuItems: features.flatMap((feature) => (feature.collectionMenuItems ? [feature.collectionMenuItems] : [])),
      VariablesTable: features.find((feature) => feature.VariablesTable)?.VariablesTable,
      deleteNode: features.find((feature) => feature.deleteNode)?.deleteNode,
      codeGenerators: features.find((feature) => feature.codeGenerators)?.codeGenerators,
      responseBarItems: features.flatMap((feature) => feature.responseBarItems ?? []),
      bodyToolItems: features.flatMap((feature) => feature.bodyToolItems ?? []),
      emptyResponseItems: features.flatMap((feature) => feature.emptyResponseItems ?? []),
      BodyFilter: features.find((feature) => feature.BodyFilter)?.BodyFilter,
      responseCovers: features.flatMap((feature) => feature.responseCovers ?? []),
      sidebarSections: Object.assign({}, ...features.map((feature) => feature.sidebarSections ?? {})),
      AuthView: features.find((feature) => feature.AuthView)?.AuthView,
      socketViews: features.find((feature) => feature.socketViews)?.socketViews,
      RunResults: features.find((feature) => feature.RunResults)?.RunResults,
      RunRequestList: features.find((feature) => feature.RunRequestList)?.RunRequestList,
      treeMarks: features.flatMap((feature) => feature.treeMarks ?? []),
    }),
    [features],
  );
  // A new language rebuilds the whole view tree; the stores keep their state.
  return (
    <FeatureSlotsContext.Provider value={slots}>
      <Root key={shown} features={features} />
    </FeatureSlotsContext.Provider>
  );
}

function Root({ features }: { features: FeatureModule[] }) {
  const commands = useMemo(() => commandRouter([...features, { name: "palette", menu: { search: togglePalette } }, { name: "view", menu: viewCommands }]), [features]);
  useRootClasses();
  useGlobalSubscriptions(commands.run);
  const { sidebarHidden, sidebarWidth } = useSettings((state) => ({ sidebarHidden: state.sidebarHidden, sidebarWidth: state.sidebarWidth }));
  const Sidebar = features.find((feature) => feature.Sidebar)?.Sidebar ?? Nothing;
  const Main = features.find((feature) => feature.Main)?.Main;
  const dialogs = features.flatMap((feature) => feature.dialogs ?? []);
  const Panel = features.find((feature) => feature.Panel)?.Panel ?? Nothing;

  return (
    <div className="app-root" data-testid="app-root">
      {!coreApi().isDesktop && (
        <div className="window-dots" aria-hidden="true">
          <span />
          <span />
          <span />
        </div>
      )}
      {!sidebarHidden && (
        <>
          <aside className="sidebar" style={{ width: sidebarWidth }} data-testid="sidebar-slot">
            <ViewBoundary name="sidebar">
              <Sidebar />
            </ViewBoundary>
          </aside>
          <Splitter
            orientation="vertical"
            onDrag={(x) => useSettings.getState().update({ sidebarWidth: Math.min(520, Math.max(220, Math.round(x))) })}
            onReset={() => useSettings.getState().update({ sidebarWidth: 290 })}
          />
        </>
      )}
      <main className="main-area" data-testid="main-slot">
        <ViewBoundary name="main">{Main ? <Main welcome={<Welcome commands={commands} />} /> : <Welcome commands={commands} />}</ViewBoundary>
        <ViewBoundary name="panel">
          <Panel />
        </ViewBoundary>
      </main>
      {dialogs.map((Dialog, index) => (
        <ViewBoundary key={index} name="dialog">
          <Dialog />
        </ViewBoundary>
      ))}
      <Palette router={commands} />
      <ConfirmLayer />
      <PromptLayer />
      <MenuLayer />
      <Toasts />
    </div>
  );
}
