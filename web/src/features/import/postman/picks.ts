// What the pick step offers from a Postman account listing, and in what order it is sent.
import type { PostmanAccount, PostmanPick, PostmanWorkspace } from "../../../core/contract";

export interface Pick extends PostmanPick {
  label: string;
  imported: boolean;
}

export interface WorkspacePicks {
  workspace: PostmanWorkspace;
  collections: Pick[];
  environments: Pick[]; // the globals last, when the workspace has any
}

export const pickKey = (pick: Pick): string => `${pick.kind}:${pick.uid}`;

export function workspacePicks(account: PostmanAccount, globalsLabel: string): WorkspacePicks[] {
  return account.workspaces.map((workspace) => {
    const named = (kind: Pick["kind"], uid: string, label: string, imported: boolean): Pick => ({
      kind,
      uid,
      name: `${workspace.name} › ${label}`,
      label,
      imported,
    });
    const environments = workspace.environments.map((item) => named("environment", item.uid, item.name, item.imported));
    if (workspace.globals > 0) environments.push(named("globals", workspace.id, globalsLabel, false));
    return {
      workspace,
      collections: workspace.collections.map((item) => named("collection", item.uid, item.name, item.imported)),
      environments,
    };
  });
}

export const allPicks = (sections: WorkspacePicks[]): Pick[] => sections.flatMap((section) => [...section.collections, ...section.environments]);

// Every pick not imported before.
export const firstSelection = (sections: WorkspacePicks[]): string[] => allPicks(sections).filter((pick) => !pick.imported).map(pickKey);

// The selected picks in workspace order, as the core takes them.
export function selectedPicks(sections: WorkspacePicks[], selected: readonly string[]): PostmanPick[] {
  const chosen = new Set(selected);
  return allPicks(sections)
    .filter((pick) => chosen.has(pickKey(pick)))
    .map(({ kind, uid, name }) => ({ kind, uid, name }));
}

export type TickState = "all" | "some" | "none";

export function tickState(picks: Pick[], selected: readonly string[]): TickState {
  const chosen = new Set(selected);
  const count = picks.filter((pick) => chosen.has(pickKey(pick))).length;
  if (count === 0) return "none";
  return count === picks.length ? "all" : "some";
}

// The selection with these picks all added, or all taken out.
export function withPicks(selected: readonly string[], picks: Pick[], on: boolean): string[] {
  const keys = new Set(picks.map(pickKey));
  const rest = selected.filter((key) => !keys.has(key));
  return on ? [...rest, ...keys] : rest;
}
