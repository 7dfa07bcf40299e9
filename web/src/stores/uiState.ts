// kv "ui": the expanded tree nodes, the active environment and the sidebar section.
import { coreApi } from "../core/current";
import { debouncedWrite, registerFlush } from "./persist";
import { sections, useUi, type Section } from "./ui";
import { useWorkspace } from "./workspace";

interface StoredUi {
  expanded?: unknown;
  activeEnvId?: unknown;
  section?: unknown;
}

function stored(): { expanded: string[]; activeEnvId: string | null; section: Section } {
  const { expanded, activeEnvId } = useWorkspace.getState();
  return { expanded: Object.keys(expanded), activeEnvId, section: useUi.getState().section };
}

const writer = debouncedWrite(400, () => coreApi().kvSet("ui", JSON.stringify(stored())).then(() => {}));

function apply(value: StoredUi) {
  const workspace = useWorkspace.getState();
  if (Array.isArray(value.expanded)) {
    const known = value.expanded.filter(
      (id): id is string => typeof id === "string" && (id in workspace.collections || id in workspace.items),
    );
    workspace.restoreExpanded(known);
  }
  if ("activeEnvId" in value) {
    const id = value.activeEnvId;
    workspace.setActiveEnv(workspace.environments.some((environment) => environment.id === id) ? (id as string) : null);
  }
  if (sections.includes(value.section as Section)) useUi.getState().set({ section: value.section as Section });
}

let restored = false;

// Reads the stored state once; afterwards every change is written 400 ms after the last.
export async function restoreUiState(): Promise<void> {
  try {
    const text = await coreApi().kvGet("ui");
    const value = text ? JSON.parse(text) : null;
    if (value && typeof value === "object") apply(value as StoredUi);
  } catch {
    // an unreadable value changes nothing
  }
  restored = true;
  useWorkspace.subscribe((next, previous) => {
    if (next.expanded !== previous.expanded || next.activeEnvId !== previous.activeEnvId) writer.schedule();
  });
  useUi.subscribe((next, previous) => {
    if (next.section !== previous.section) writer.schedule();
  });
}

registerFlush(() => (restored ? writer.flush() : Promise.resolve()));
