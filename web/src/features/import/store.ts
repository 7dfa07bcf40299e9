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

// The merge item being compared with the stored request, by its plan's index.
export interface Comparing {
  plan: number;
  item: string;
}

export interface ImportState {
  step: ImportStep;
  comparing: Comparing | null;
  // Groups of duplicates in each imported collection, by id, once counted.
  duplicates: Record<string, number>;
  pasteOpen: boolean;
  pasteText: string;
  // The token of an import that waits for decisions, to discard it when the dialog goes away.
  waitingToken: string | null;
}

export const initialImport = (): ImportState => ({
  step: { kind: "choose" },
  comparing: null,
  duplicates: {},
  pasteOpen: false,
  pasteText: "",
  waitingToken: null,
});

export const useImport = defineStore<ImportState>(initialImport);

// The ui store's names of this feature's dialog state.
export const dialogNames = { open: "importOpen", paths: "importPaths" } as const;
