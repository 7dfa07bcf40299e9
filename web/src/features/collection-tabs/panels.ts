// The panels of a collection or folder tab, their badges and which one is shown.
import type { CollectionDocument, FolderDocument } from "../../requests/document";

export type OwnPanelId = "variables" | "auth" | "overview" | "scripts";

export interface PanelEntry {
  id: string;
  // A text key, shown through `t`.
  label: string;
  order: number;
}

const collectionPanels: PanelEntry[] = [
  { id: "variables", label: "Variables", order: 10 },
  { id: "auth", label: "Auth", order: 20 },
  { id: "overview", label: "Description", order: 30 },
  { id: "scripts", label: "Scripts", order: 40 },
];
const folderPanels = collectionPanels.slice(1);

// A collection tab lists its own panels and those other features add, by order.
export function panelsOf(kind: "collection" | "folder", added: PanelEntry[] = []): PanelEntry[] {
  if (kind === "folder") return folderPanels;
  return [...collectionPanels, ...added].sort((a, b) => a.order - b.order);
}

// The stored panel while it is one of the tab's, else the first.
export function shownPanel(panels: PanelEntry[], stored: string | null | undefined): string {
  return panels.some((panel) => panel.id === stored) ? (stored as string) : panels[0].id;
}

const notBlank = (text: unknown) => typeof text === "string" && text.trim() !== "";

export function ownBadge(panel: string, document: FolderDocument | CollectionDocument, kind: "collection" | "folder"): number {
  if (panel === "variables" && kind === "collection") return ((document as CollectionDocument).variables ?? []).filter((row) => notBlank(row.key)).length;
  if (panel === "scripts") return [document.scripts.prerequest, document.scripts.test].filter(notBlank).length;
  return 0;
}
