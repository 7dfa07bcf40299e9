// Start-up: the command interface, then the stores in their order, the root, the
// background services. A failure before the root is drawn shows "could not start".
import type { CoreApi } from "../core/api";
import { chooseCoreApi } from "../core/current";
import { loadLanguage } from "../i18n";
import { useSettings } from "../stores/settings";
import { restoreUiState } from "../stores/uiState";
import { useWorkspace } from "../stores/workspace";
import type { FeatureModule } from "../ui/feature";
import { tellRecovery } from "./recovery";

export interface BootSteps {
  api: () => Promise<CoreApi>;
  features: FeatureModule[];
  render: () => void;
}

export async function boot({ api, features, render }: BootSteps): Promise<void> {
  try {
    chooseCoreApi(await api());
    await Promise.all([
      useSettings.getState().load(),
      useWorkspace.getState().load(),
      ...features.map((feature) => feature.load?.()),
    ]);
    // The first view is drawn in the chosen language.
    await Promise.all([restoreUiState(), loadLanguage(useSettings.getState().language).catch(() => {})]);
    for (const feature of features) await feature.restore?.();
    render();
  } catch (error) {
    showBootError(error);
    return;
  }
  for (const feature of features) feature.start?.();
  tellRecovery();
}

function showBootError(error: unknown): void {
  const root = document.getElementById("root");
  if (!root) return;
  const detail = error instanceof Error ? (error.stack ?? error.message) : String(error);
  const block = document.createElement("pre");
  block.className = "boot-error";
  block.textContent = `Larkspire could not start:\n\n${detail}`;
  root.replaceChildren(block);
}
