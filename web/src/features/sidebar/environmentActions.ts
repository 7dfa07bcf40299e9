// The environment actions of the sidebar: create, rename, duplicate, delete and set active.
import type { Environment } from "../../core/contract";
import { coreApi } from "../../core/current";
import { translate } from "../../i18n";
import { closeTabs, openEnvironment, patchTab, useTabs, type EnvironmentTab } from "../../stores/tabs";
import { useUi, withErrorToast } from "../../stores/ui";
import { useWorkspace } from "../../stores/workspace";

const workspace = () => useWorkspace.getState();
const tabsOf = (envId: string) => useTabs.getState().tabs.filter((tab): tab is EnvironmentTab => tab.kind === "environment" && tab.envId === envId);

async function askName(title: string, value: string, okLabel: string): Promise<string | null> {
  const name = await useUi.getState().promptFor({ title: translate(title), label: translate("Name"), value, okLabel: translate(okLabel) });
  return name === null || name.trim() === "" ? null : name.trim();
}

export async function newEnvironment(): Promise<void> {
  const name = await askName("New environment", translate("New environment"), "Create");
  if (name === null) return;
  await withErrorToast("Cannot create the environment: {error}", async () => {
    const created = await coreApi().createEnvironment(name, null);
    workspace().upsertEnvironment(created);
    useUi.getState().set({ section: "environments" });
    openEnvironment(created.id);
  });
}

export async function renameEnvironment(environment: Environment): Promise<void> {
  const name = await askName("Rename environment", environment.name, "Rename");
  if (name === null) return;
  await withErrorToast("Cannot rename: {error}", async () => {
    const saved = await coreApi().saveEnvironment(environment.id, name, environment.variables);
    workspace().upsertEnvironment(saved);
    for (const tab of tabsOf(environment.id)) useTabs.getState().patch(tab.id, { name: saved.name, savedName: saved.name });
  });
}

export async function duplicateEnvironment(environment: Environment): Promise<void> {
  await withErrorToast("Cannot duplicate: {error}", async () => {
    workspace().upsertEnvironment(await coreApi().createEnvironment(translate("{name} Copy", { name: environment.name }), environment.variables));
  });
}

export async function deleteEnvironment(environment: Environment): Promise<void> {
  const answer = await useUi.getState().confirmWith({
    title: translate("Delete environment “{name}”?", { name: environment.name }),
    message: translate("{count} variable will be deleted. This cannot be undone.|{count} variables will be deleted. This cannot be undone.", { count: environment.variables.length }),
    buttons: [
      { label: translate("Cancel"), value: "cancel" },
      { label: translate("Delete"), value: "delete", kind: "danger" },
    ],
  });
  if (answer !== "delete") return;
  await withErrorToast("Cannot delete: {error}", async () => {
    await coreApi().deleteEnvironment(environment.id);
    workspace().removeEnvironment(environment.id);
    for (const tab of tabsOf(environment.id)) patchTab(tab.id, { draft: tab.saved });
    await closeTabs(tabsOf(environment.id).map((tab) => tab.id));
  });
}

export function toggleActive(envId: string): void {
  workspace().setActiveEnv(workspace().activeEnvId === envId ? null : envId);
}
