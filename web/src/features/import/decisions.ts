// The merge review's decisions and the report's sums: plain functions over the core's records.
import type { ImportReport, MergeDecision, MergePlan, MergePlanItem } from "../../core/contract";

// What the review offers first: merge a plan with the same Postman id, each item its suggested choice, every value kept.
export function firstDecision(plan: MergePlan): MergeDecision {
  const choices: Record<string, string> = {};
  for (const item of plan.items) choices[item.key] = item.suggested;
  const variables: Record<string, "old" | "new"> = {};
  for (const change of plan.variables) variables[change.key] = "old";
  return { key: plan.key, asCopy: !plan.sameId, choices, variables };
}

export const changedItems = (plan: MergePlan): MergePlanItem[] => plan.items.filter((item) => item.kind === "request" && item.status === "changed");
export const newItems = (plan: MergePlan): MergePlanItem[] => plan.items.filter((item) => item.kind === "request" && item.status === "new");
export const settingItems = (plan: MergePlan): MergePlanItem[] => plan.items.filter((item) => item.kind !== "request");

// The "Add all" box: every new request added, none, or some.
export function addAllState(plan: MergePlan, decision: MergeDecision): "all" | "none" | "some" {
  const items = newItems(plan);
  const added = items.filter((item) => decision.choices[item.key] !== "skip").length;
  if (added === items.length) return "all";
  return added === 0 ? "none" : "some";
}

export function withChoice(decision: MergeDecision, key: string, choice: string): MergeDecision {
  return { ...decision, choices: { ...decision.choices, [key]: choice } };
}

export function withAllNew(plan: MergePlan, decision: MergeDecision, add: boolean): MergeDecision {
  const choices = { ...decision.choices };
  for (const item of newItems(plan)) choices[item.key] = add ? "add" : "skip";
  return { ...decision, choices };
}

export function withVariable(decision: MergeDecision, key: string, side: "old" | "new"): MergeDecision {
  return { ...decision, variables: { ...decision.variables, [key]: side } };
}

export interface ReportTiles {
  collections: number;
  requests: number;
  folders: number;
  environments: number;
}

export function reportTiles(report: ImportReport): ReportTiles {
  return {
    collections: report.collections.length,
    requests: report.collections.reduce((sum, entry) => sum + entry.requests, 0),
    folders: report.collections.reduce((sum, entry) => sum + entry.folders, 0),
    environments: report.environments.length,
  };
}

export const nothingImported = (report: ImportReport): boolean => report.collections.length === 0 && report.environments.length === 0;
