// `useImport`: the import dialog's state, one step at a time, and every way in:
// all of them run through `run`.
import type { ImportAnswer, ImportReport, MergeDecision, MergePlan } from "../../core/contract";
import { coreApi } from "../../core/current";
import { errorText } from "../../core/errors";
import { t } from "../../i18n";
import { defineStore } from "../../stores/store";
import { openCollection, refreshAfterSync } from "../../stores/tabs";
import { useUi } from "../../stores/ui";
import { useWorkspace } from "../../stores/workspace";
import { firstDecision } from "./decisions";
import { picksToDownload, usePostmanAccount } from "./postman/store";

export type ImportStep =
  | { kind: "choose" }
  | { kind: "account" }
  | { kind: "running"; done: number; total: number }
  | { kind: "merge"; token: string; plans: MergePlan[]; decisions: MergeDecision[] }
  | { kind: "error"; message: string }
  | { kind: "done"; report: ImportReport };

// The merge item being compared with the stored request, by its plan's index.
export interface Comparing {
  plan: number;
  item: string;
}

interface ImportData {
  step: ImportStep;
  comparing: Comparing | null;
  // Groups of duplicates in each imported collection, by id, once counted.
  duplicates: Record<string, number>;
  pasteOpen: boolean;
  pasteText: string;
  // The token of an import that waits for decisions, to discard it when the dialog goes away.
  waitingToken: string | null;
}

export interface ImportState extends ImportData {
  open(): void;
  close(): void;
  // Escape while comparing goes back to the review instead of closing the dialog.
  closeOrGoBack(): void;
  backToChoose(): void;
  openAccount(): void;
  setPasteOpen(open: boolean): void;
  setPasteText(text: string): void;
  compare(comparing: Comparing | null): void;
  decide(index: number, decision: MergeDecision): void;
  discardWaiting(): void;
  // An import's answer: the merge review, or the report.
  takeAnswer(answer: ImportAnswer | ImportReport): Promise<void>;
  run(call: () => Promise<ImportAnswer | ImportReport>): Promise<void>;
  importPaths(paths: string[]): Promise<void>;
  importText(text: string): Promise<void>;
  importFromAccount(): Promise<void>;
  chooseFiles(): Promise<void>;
  chooseFolder(): Promise<void>;
  applyMerge(): Promise<void>;
  // The duplicates panel of an imported collection, in place of the dialog.
  showDuplicates(collectionId: string): void;
}

const initialImport = (): ImportData => ({
  step: { kind: "choose" },
  comparing: null,
  duplicates: {},
  pasteOpen: false,
  pasteText: "",
  waitingToken: null,
});

// The ui store's names of this feature's dialog state.
export const dialogNames = { open: "importOpen", paths: "importPaths" } as const;

const importFilters = () => [
  { name: t("Collections, API descriptions and traffic captures"), extensions: ["json", "zip", "yaml", "yml", "har", "saz", "chlsj", "chls", "http", "rest"] },
  { name: t("All files"), extensions: ["*"] },
];

// Duplicate groups of every imported collection, asked at once; a failure counts none.
const countDuplicates = (report: ImportReport) =>
  Promise.all(
    report.collections.map(({ id }) =>
      coreApi()
        .findDuplicates(id)
        .then((groups) => [id, groups.length] as const)
        .catch(() => [id, 0] as const),
    ),
  ).then((counts) => Object.fromEntries(counts));

async function refreshForReport(report: ImportReport): Promise<void> {
  await useWorkspace.getState().load().catch(() => {});
  const merged = <T extends { id: string; merge: unknown }>(entries: T[]) => entries.filter((entry) => entry.merge).map((entry) => entry.id);
  await refreshAfterSync(merged(report.collections), merged(report.environments));
  if (report.collections.length === 1) useWorkspace.getState().setExpanded(report.collections[0].id, true);
  useUi.getState().set({ section: report.collections.length > 0 || report.environments.length === 0 ? "collections" : "environments" });
}

export const useImport = defineStore<ImportState>((set, get) => ({
  ...initialImport(),
  open() {
    set({ step: { kind: "choose" } });
    useUi.getState().openDialog(dialogNames.open, true);
  },
  close() {
    get().discardWaiting();
    usePostmanAccount.getState().forget();
    set({ step: { kind: "choose" }, comparing: null, pasteOpen: false, pasteText: "" });
    useUi.getState().closeDialog(dialogNames.open);
    useUi.getState().closeDialog(dialogNames.paths);
  },
  closeOrGoBack: () => (get().comparing ? set({ comparing: null }) : get().close()),
  backToChoose() {
    usePostmanAccount.getState().forget();
    set({ step: { kind: "choose" } });
  },
  openAccount() {
    usePostmanAccount.getState().forget();
    set({ step: { kind: "account" } });
  },
  setPasteOpen: (pasteOpen) => set({ pasteOpen }),
  setPasteText: (pasteText) => set({ pasteText }),
  compare: (comparing) => set({ comparing }),
  decide(index, decision) {
    const step = get().step;
    if (step.kind !== "merge") return;
    set({ step: { ...step, decisions: step.decisions.map((old, i) => (i === index ? decision : old)) } });
  },
  discardWaiting() {
    const token = get().waitingToken;
    if (!token) return;
    set({ waitingToken: null });
    void coreApi().importDiscard(token).catch(() => {});
  },
  async takeAnswer(answer) {
    if ("merge" in answer) {
      const { token, plans } = answer.merge;
      set({ waitingToken: token, step: { kind: "merge", token, plans, decisions: plans.map(firstDecision) } });
      return;
    }
    const report = "report" in answer ? answer.report : answer;
    await refreshForReport(report);
    set({ step: { kind: "done", report }, duplicates: {} });
    void countDuplicates(report).then((duplicates) => set({ duplicates }));
  },
  async run(call) {
    get().discardWaiting();
    set({ step: { kind: "running", done: 0, total: 0 }, comparing: null });
    const stop = await coreApi()
      .onImportProgress(({ done, total }) => {
        if (get().step.kind === "running") set({ step: { kind: "running", done, total } });
      })
      .catch(() => () => {});
    try {
      await get().takeAnswer(await call());
    } catch (error) {
      set({ step: { kind: "error", message: errorText(error) } });
    } finally {
      stop();
    }
  },
  importPaths: (paths) => get().run(() => coreApi().importPaths(paths)),
  importText: (text) => get().run(() => coreApi().importText(text)),
  async importFromAccount() {
    if (picksToDownload(usePostmanAccount.getState()).length === 0) return;
    get().discardWaiting();
    const answer = await usePostmanAccount.getState().download();
    if (answer) await get().takeAnswer(answer);
  },
  async chooseFiles() {
    const paths = await coreApi().pickPaths({ multiple: true, title: t("Choose files to import"), filters: importFilters() });
    if (paths && paths.length > 0) await get().importPaths(paths);
  },
  async chooseFolder() {
    const paths = await coreApi().pickPaths({ directory: true, multiple: true, title: t("Choose a folder to import") });
    if (paths && paths.length > 0) await get().importPaths(paths);
  },
  applyMerge() {
    const step = get().step;
    if (step.kind !== "merge") return Promise.resolve();
    // Forgotten first, so the apply does not discard it.
    set({ waitingToken: null });
    return get().run(() => coreApi().importApply(step.token, step.decisions));
  },
  showDuplicates(collectionId) {
    get().close();
    openCollection(collectionId, "duplicates");
  },
}));
