// Runs started from a runner tab: its settings, the window's environment, and
// its data file read from the chosen file.
import { errorText } from "../../core/errors";
import { translate } from "../../i18n";
import type { TargetTab } from "../../stores/tabs";
import { useUi } from "../../stores/ui";
import { useWorkspace } from "../../stores/workspace";
import { parseDataFile } from "../../runs";
import { cancelRun, startRun } from "../../runs";
import { useRunner } from "../../runs";
import { clampIterations, defaultRunConfig } from "../../runs";

export const configOf = (key: string) => useRunner.getState().configs[key] ?? defaultRunConfig();

export async function runTab(tab: TargetTab): Promise<void> {
  await startRun(tab.id, { collectionId: tab.collectionId, itemId: tab.folderId }, configOf(tab.id), { environmentId: useWorkspace.getState().activeEnvId });
}

export async function chooseDataFile(key: string, file: File): Promise<void> {
  try {
    const data = parseDataFile(file.name, await file.text());
    useRunner.getState().setConfig(key, { data, iterations: clampIterations(data.rows.length) });
  } catch (error) {
    useUi.getState().toast(translate("Cannot read “{name}”: {error}", { name: file.name, error: errorText(error) }), "error");
  }
}

// A closed runner tab ends its run and forgets it.
export function forgetClosedTabs(open: Set<string>): void {
  const runner = useRunner.getState();
  for (const key of new Set([...Object.keys(runner.configs), ...Object.keys(runner.runs)])) {
    if (open.has(key) || key.includes(":")) continue;
    cancelRun(key);
    runner.forget(key);
  }
}
