// Running an import from the dialog: every way in goes through `runImport`.
import type { ImportAnswer, ImportReport } from "../../core/contract";
import { coreApi } from "../../core/current";
import { errorText } from "../../core/errors";
import { t } from "../../i18n";
import { useUi } from "../../stores/ui";
import { openCollection, refreshAfterSync } from "../../stores/tabs";
import { useWorkspace } from "../../stores/workspace";
import { firstDecision } from "./decisions";
import { initialAccount, usePostmanAccount } from "./postman/store";
import { dialogNames, useImport } from "./store";

export function openImport(): void {
  useImport.setState({ step: { kind: "choose" } });
  useUi.getState().openDialog(dialogNames.open, true);
}

export function discardWaiting(): void {
  const token = useImport.getState().waitingToken;
  if (!token) return;
  useImport.setState({ waitingToken: null });
  void coreApi().importDiscard(token).catch(() => {});
}

// Duplicate groups of every imported collection, asked at once; a failure counts none.
async function countDuplicates(report: ImportReport): Promise<void> {
  const counts = await Promise.all(
    report.collections.map(({ id }) =>
      coreApi()
        .findDuplicates(id)
        .then((groups) => [id, groups.length] as const)
        .catch(() => [id, 0] as const),
    ),
  );
  useImport.setState({ duplicates: Object.fromEntries(counts) });
}

async function showReport(report: ImportReport): Promise<void> {
  await useWorkspace.getState().load().catch(() => {});
  const merged = <T extends { id: string; merge: unknown }>(entries: T[]) => entries.filter((entry) => entry.merge).map((entry) => entry.id);
  await refreshAfterSync(merged(report.collections), merged(report.environments));
  if (report.collections.length === 1) useWorkspace.getState().setExpanded(report.collections[0].id, true);
  useUi.setState({ section: report.collections.length > 0 || report.environments.length === 0 ? "collections" : "environments" });
  useImport.setState({ step: { kind: "done", report }, duplicates: {} });
  void countDuplicates(report);
}

// An import's answer: the merge review, or the report.
export async function takeAnswer(answer: ImportAnswer | ImportReport): Promise<void> {
  if ("merge" in answer) {
    const { token, plans } = answer.merge;
    useImport.setState({ waitingToken: token, step: { kind: "merge", token, plans, decisions: plans.map(firstDecision) } });
  } else {
    await showReport("report" in answer ? answer.report : answer);
  }
}

export async function runImport(call: () => Promise<ImportAnswer | ImportReport>): Promise<void> {
  discardWaiting();
  useImport.setState({ step: { kind: "running", done: 0, total: 0 }, comparing: null });
  const stop = await coreApi()
    .onImportProgress(({ done, total }) => {
      if (useImport.getState().step.kind === "running") useImport.setState({ step: { kind: "running", done, total } });
    })
    .catch(() => () => {});
  try {
    await takeAnswer(await call());
  } catch (error) {
    useImport.setState({ step: { kind: "error", message: errorText(error) } });
  } finally {
    stop();
  }
}

export const importPaths = (paths: string[]) => runImport(() => coreApi().importPaths(paths));
export const importText = (text: string) => runImport(() => coreApi().importText(text));

export async function chooseFiles(): Promise<void> {
  const paths = await coreApi().pickPaths({
    multiple: true,
    title: t("Choose files to import"),
    filters: [
      { name: t("Collections, API descriptions and traffic captures"), extensions: ["json", "zip", "yaml", "yml", "har", "saz", "chlsj", "chls", "http", "rest"] },
      { name: t("All files"), extensions: ["*"] },
    ],
  });
  if (paths && paths.length > 0) await importPaths(paths);
}

export async function chooseFolder(): Promise<void> {
  const paths = await coreApi().pickPaths({ directory: true, multiple: true, title: t("Choose a folder to import") });
  if (paths && paths.length > 0) await importPaths(paths);
}

export function applyMerge(): Promise<void> {
  const step = useImport.getState().step;
  if (step.kind !== "merge") return Promise.resolve();
  // Forgotten first, so the apply does not discard it.
  useImport.setState({ waitingToken: null });
  return runImport(() => coreApi().importApply(step.token, step.decisions));
}

// The duplicates panel of an imported collection, in place of the dialog.
export function showDuplicates(collectionId: string): void {
  closeImport();
  openCollection(collectionId, "duplicates");
}

export function closeImport(): void {
  discardWaiting();
  usePostmanAccount.setState(initialAccount());
  useImport.setState({ step: { kind: "choose" }, comparing: null, pasteOpen: false, pasteText: "" });
  useUi.getState().closeDialog(dialogNames.open);
  useUi.getState().closeDialog(dialogNames.paths);
}
