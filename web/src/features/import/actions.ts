// Running an import from the dialog: every way in goes through `runImport`.
import type { ImportAnswer, ImportReport } from "../../core/contract";
import { coreApi } from "../../core/current";
import { errorText } from "../../core/errors";
import { t } from "../../i18n";
import { useUi } from "../../stores/ui";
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

async function showReport(report: ImportReport): Promise<void> {
  await useWorkspace.getState().load().catch(() => {});
  useUi.setState({ section: report.collections.length > 0 || report.environments.length === 0 ? "collections" : "environments" });
  useImport.setState({ step: { kind: "done", report } });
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
  useImport.setState({ step: { kind: "running", done: 0, total: 0 } });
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

export function closeImport(): void {
  discardWaiting();
  usePostmanAccount.setState(initialAccount());
  useImport.setState({ step: { kind: "choose" }, pasteOpen: false, pasteText: "" });
  useUi.getState().closeDialog(dialogNames.open);
  useUi.getState().closeDialog(dialogNames.paths);
}
