// `useImport`: the import dialog's state, one step at a time.
import type { ImportReport, MergeDecision, MergePlan } from "../../core/contract";
import { defineStore } from "../../stores/store";

export type ImportStep =
  | { kind: "choose" }
  | { kind: "account" }
  | { kind: "running"; done: number; total: number }
  | { kind: "merge"; token: string; plans: MergePlan[]; decisions: MergeDecision[] }
  | { kind: "error"; message: string }
  | { kind: "done"; report: ImportReport };

export interface ImportState {
  step: ImportStep;
  pasteOpen: boolean;
  pasteText: string;
  // The token of an import that waits for decisions, to discard it when the dialog goes away.
  waitingToken: string | null;
}

export const initialImport = (): ImportState => ({ step: { kind: "choose" }, pasteOpen: false, pasteText: "", waitingToken: null });

export const useImport = defineStore<ImportState>(initialImport);

// The ui store's names of this feature's dialog state.
export const dialogNames = { open: "importOpen", paths: "importPaths" } as const;
