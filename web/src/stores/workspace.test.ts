import { beforeEach, describe, expect, it } from "vitest";
import type { Workspace } from "../core/contract";
import { resetAllStores } from "./store";
import { useWorkspace } from "./workspace";

const item = (id: string, parentId: string | null, sort: number, kind: "folder" | "request" = "folder") => ({
  id, collectionId: "c1", parentId, kind, name: id, sort, method: null, url: null, auth: null, scripts: null,
});

const workspace: Workspace = {
  collections: [
    { id: "c2", name: "Second", sort: 1, data: {} },
    { id: "c1", name: "First", sort: 0, data: {} },
  ],
  items: [item("f1", null, 1), item("r0", null, 0, "request"), item("f2", "f1", 0), item("r1", "f2", 0, "request")],
  environments: [
    { id: "globals", name: "Globals", isGlobal: true, sort: -1, variables: [] },
    { id: "dev", name: "Development", isGlobal: false, sort: 0, variables: [] },
  ],
};

beforeEach(() => {
  resetAllStores();
  useWorkspace.getState().apply(workspace);
});

describe("useWorkspace", () => {
  it("orders collections and children by sort and keeps the global environment apart", () => {
    const state = useWorkspace.getState();
    expect(state.collectionOrder).toEqual(["c1", "c2"]);
    expect(state.children["c:c1"]).toEqual(["r0", "f1"]);
    expect(state.globals?.id).toBe("globals");
    expect(state.environments.map((environment) => environment.id)).toEqual(["dev"]);
  });

  it("removes a folder with everything under it", () => {
    useWorkspace.getState().removeItem("f1");
    const { items, children } = useWorkspace.getState();
    expect(Object.keys(items)).toEqual(["r0"]);
    expect(children).toEqual({ "c:c1": ["r0"] });
  });

  it("keeps the active environment only while it still exists", () => {
    useWorkspace.getState().setActiveEnv("dev");
    useWorkspace.getState().apply(workspace);
    expect(useWorkspace.getState().activeEnvId).toBe("dev");
    useWorkspace.getState().apply({ ...workspace, environments: [] });
    expect(useWorkspace.getState().activeEnvId).toBeNull();
  });

  it("expands the collection and every folder above an item", () => {
    useWorkspace.getState().expandTo("r1");
    expect(useWorkspace.getState().expanded).toEqual({ c1: true, f1: true, f2: true });
  });
});
