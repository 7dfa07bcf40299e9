// Open environment and collection tabs without unsaved edits show what was just saved.
import type { CollectionRow, Environment } from "../core/contract";
import { isDirty, useTabs, type Tab } from "../stores/tabs";

function refresh(match: (tab: Tab) => boolean, saved: unknown): void {
  const tabs = useTabs.getState();
  for (const tab of tabs.tabs) if (match(tab) && !isDirty(tab)) tabs.patch(tab.id, { draft: saved, saved } as Partial<Tab>);
}

export const environmentSaved = (environment: Environment) => refresh((tab) => tab.kind === "environment" && tab.envId === environment.id, environment.variables);

export const collectionSaved = (collection: CollectionRow) => refresh((tab) => tab.kind === "collection" && tab.collectionId === collection.id, collection.data);
