// The palette's commands: those whose feature is there, in the palette's order.
import { t } from "../../i18n";
import { useSettings } from "../../stores/settings";
import { newRequest } from "../../stores/tabs";
import { useWorkspace } from "../../stores/workspace";
import { shortcutText } from "../../ui/shortcuts";
import type { CommandRouter } from "../commands";
import type { PaletteCommand } from "./results";

export function paletteCommands(router: CommandRouter): PaletteCommand[] {
  const routed = (id: string, title: string, hint?: string): PaletteCommand[] => (router.has(id) ? [{ title, hint, run: () => router.run(id) }] : []);
  const dark = document.documentElement.getAttribute("data-theme") === "dark";
  const consoleOpen = useSettings.getState().consoleOpen;
  const { environments, setActiveEnv } = useWorkspace.getState();
  return [
    ...routed("new_request", t("New request"), shortcutText({ code: "KeyT" })),
    { title: t("New WebSocket request"), run: () => void newRequest({ protocol: "websocket", method: "WS" }) },
    ...routed("new_collection", t("New collection")),
    ...routed("import", t("Import…"), shortcutText({ code: "KeyO" })),
    ...routed("settings", t("Open settings"), shortcutText({ code: "Comma" })),
    ...routed("replace", t("Find and replace…"), shortcutText({ code: "KeyF", shift: true })),
    ...routed("cookies", t("Manage cookies…")),
    ...routed("vault", t("Open the vault")),
    ...routed("backup", t("Back up all data…")),
    ...routed("restore_backup", t("Restore from a backup…")),
    ...routed("toggle_console", consoleOpen ? t("Hide the console") : t("Show the console"), shortcutText({ code: "KeyC", alt: true })),
    { title: dark ? t("Switch to light theme") : t("Switch to dark theme"), run: () => useSettings.getState().update({ theme: dark ? "light" : "dark" }) },
    ...routed("check_updates", t("Check for updates")),
    ...routed("whats_new", t("What’s new in Larkspire")),
    { title: t("Use no environment"), run: () => setActiveEnv(null) },
    ...environments.map((environment) => ({ title: t("Use environment: {name}", { name: environment.name }), run: () => setActiveEnv(environment.id) })),
  ];
}
