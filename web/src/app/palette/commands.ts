// The palette's commands: those whose feature is there, in the palette's order.
import { t } from "../../i18n";
import { useSettings } from "../../stores/settings";
import { activeTab, newRequest, openDocs, openTargetTab, useTabs } from "../../stores/tabs";
import { useWorkspace } from "../../stores/workspace";
import { shortcutText } from "../../ui/shortcuts";
import { mockPaletteCommand } from "../../features/mock";
import type { CommandRouter } from "../commands";
import type { PaletteCommand } from "./results";

export function paletteCommands(router: CommandRouter): PaletteCommand[] {
  const routed = (id: string, title: string, hint?: string): PaletteCommand[] => (router.has(id) ? [{ title, hint, run: () => router.run(id) }] : []);
  const dark = document.documentElement.getAttribute("data-theme") === "dark";
  const consoleOpen = useSettings.getState().consoleOpen;
  const { environments, setActiveEnv, collections } = useWorkspace.getState();
  const tab = activeTab(useTabs.getState());
  const collection = tab && "collectionId" in tab && tab.collectionId ? collections[tab.collectionId] : undefined;
  const ofCollection: PaletteCommand[] = collection
    ? [
        { title: t("Documentation of “{name}”", { name: collection.name }), run: () => openDocs(collection.id) },
        mockPaletteCommand(collection),
        { title: t("Run “{name}”…", { name: collection.name }), run: () => void openTargetTab("runner", collection.id, null) },
        { title: t("Run “{name}” on a schedule…", { name: collection.name }), run: () => void openTargetTab("schedule", collection.id, null) },
        { title: t("Load test of “{name}”…", { name: collection.name }), run: () => void openTargetTab("load", collection.id, null) },
      ]
    : [];
  const ofRequest: PaletteCommand[] =
    tab?.kind === "request" ? [...routed("copy_curl", t("Copy as cURL"), shortcutText({ code: "KeyC", shift: true })), ...routed("copy_code", t("Copy as code…"))] : [];
  return [
    ...routed("new_request", t("New request"), shortcutText({ code: "KeyT" })),
    { title: t("New WebSocket request"), run: () => void newRequest({ protocol: "websocket", method: "WS" }) },
    ...routed("new_collection", t("New collection")),
    ...routed("import", t("Import…"), shortcutText({ code: "KeyO" })),
    ...routed("open_folder", t("Open a folder as a collection…")),
    ...routed("settings", t("Open settings"), shortcutText({ code: "Comma" })),
    ...routed("cookies", t("Manage cookies…")),
    ...routed("replace", t("Find and replace…"), shortcutText({ code: "KeyF", shift: true })),
    ...routed("vault", t("Open the vault")),
    ...routed("backup", t("Back up all data…")),
    ...routed("restore_backup", t("Restore from a backup…")),
    ...routed("toggle_console", consoleOpen ? t("Hide the console") : t("Show the console"), shortcutText({ code: "KeyC", alt: true })),
    ...ofCollection,
    ...ofRequest,
    { title: dark ? t("Switch to light theme") : t("Switch to dark theme"), run: () => useSettings.getState().update({ theme: dark ? "light" : "dark" }) },
    ...routed("sample_collection", t("Create the sample collection")),
    ...routed("check_updates", t("Check for updates")),
    ...routed("whats_new", t("What’s new in Larkspire")),
    { title: t("Use no environment"), run: () => setActiveEnv(null) },
    ...environments.map((environment) => ({ title: t("Use environment: {name}", { name: environment.name }), run: () => setActiveEnv(environment.id) })),
  ];
}
