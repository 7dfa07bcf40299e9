// @vitest-environment jsdom
// What other features mount or fill: the auth view of folder and collection tabs,
// the mock layer with its chip, and the disk bar.
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { chooseCoreApi } from "../../../core/current";
import { createPreview } from "../../../preview/mock";
import { buildForTab } from "../../../requests";
import { useMockLayer } from "../../../stores/mockLayer";
import { resetAllStores } from "../../../stores/store";
import { openCollection, openFolder, saveTab, useTabs, type Tab } from "../../../stores/tabs";
import { requestTab } from "../../../stores/tabs/model/testTabs";
import { useWorkspace } from "../../../stores/workspace";
import { scopeFor } from "../../../variables";
import { DiskBar } from "./DiskBar";
import { MockChip } from "./MockChip";
import { PlaceAuthView } from "./PlaceAuthView";

beforeEach(async () => {
  resetAllStores();
  chooseCoreApi(createPreview().api);
  await useWorkspace.getState().load();
});
afterEach(cleanup);

const itemNamed = (name: string) => Object.values(useWorkspace.getState().items).find((item) => item.name === name)!;
const activeTab = () => useTabs.getState().tabs.find((tab) => tab.id === useTabs.getState().activeId) as Tab & { draft: { auth: { type: string; bearerToken?: string } } };

describe("the auth view of folders and collections", () => {
  it("sets a folder's auth, and once saved its requests use it", async () => {
    const users = itemNamed("Users");
    await openFolder(users.id);
    const { rerender } = render(<PlaceAuthView tab={activeTab() as never} />);
    expect(screen.getByTestId("auth-inherited").textContent).toMatch(/Uses Bearer token from collection “Acme Store API”\./);
    fireEvent.change(screen.getByTestId("auth-type"), { target: { value: "apikey" } });
    expect(activeTab().draft.auth.type).toBe("apikey");
    fireEvent.change(screen.getByTestId("auth-type"), { target: { value: "bearer" } });
    useTabs.getState().patch(activeTab().id, { draft: { ...activeTab().draft, auth: { ...activeTab().draft.auth, bearerToken: "folder-token" } } } as never);
    rerender(<PlaceAuthView tab={activeTab() as never} />);
    expect(await saveTab(activeTab().id)).toBe(true);

    const getUser = itemNamed("Get user");
    const built = buildForTab({ draft: { method: "GET", url: "http://a.test/", auth: { type: "inherit" } }, collectionId: getUser.collectionId, parentId: getUser.parentId });
    expect(built.request.headers).toContainEqual({ key: "Authorization", value: "Bearer folder-token" });
    expect(built.autoHeaders.find((header) => header.key === "Authorization")?.note).toBe("Auth from folder “Users”");
  });

  it("offers no inherit on a collection", () => {
    openCollection(useWorkspace.getState().collectionOrder[0]);
    render(<PlaceAuthView tab={activeTab() as never} />);
    const types = [...(screen.getByTestId("auth-type") as HTMLSelectElement).options].map((option) => option.value);
    expect(types).toEqual(["none", "bearer", "basic", "apikey"]);
  });
});

describe("the mock layer", () => {
  const collectionId = () => useWorkspace.getState().collectionOrder[0];

  it("resolves the override above the environment while the server runs, and the chip says so", async () => {
    const id = collectionId();
    expect(scopeFor(id).get("baseUrl")?.source).toBe("collection");
    useMockLayer.getState().setOverride(id, { variable: "baseUrl", address: "http://localhost:4010", recording: true });
    const scope = scopeFor(id);
    expect(scope.get("baseUrl")).toMatchObject({ source: "mock", value: "http://localhost:4010" });
    expect(scope.resolve("{{baseUrl}}/users")).toBe("http://localhost:4010/users");

    render(<MockChip url="{{baseUrl}}/users" scope={scope} collectionId={id} />);
    fireEvent.click(screen.getByTestId("mock-chip"));
    expect(screen.getByTestId("mock-chip").textContent).toBe("Mock server · recording");
    await waitFor(() => expect(activeTab()).toMatchObject({ kind: "mock", collectionId: id }));

    useMockLayer.getState().setOverride(id, null);
    expect(scopeFor(id).get("baseUrl")?.source).toBe("collection");
  });

  it("shows no chip for a URL that does not use the override", () => {
    const id = collectionId();
    useMockLayer.getState().setOverride(id, { variable: "baseUrl", address: "http://localhost:4010", recording: false });
    render(<MockChip url="https://elsewhere.test/" scope={scopeFor(id)} collectionId={id} />);
    expect(screen.queryByTestId("mock-chip")).toBeNull();
  });
});

describe("the disk bar", () => {
  it.each([
    [false, "Its file changed on disk", "Take from disk"],
    [true, "An MCP agent updated this request", "Take saved version"],
  ])("names the change (by an agent: %s)", (changedByAgent, text, take) => {
    render(<DiskBar tab={requestTab("t", { changedOnDisk: true, changedByAgent })} />);
    expect(screen.getByTestId("disk-bar").textContent).toContain(text);
    expect(screen.getByTestId("disk-take").textContent).toBe(take);
  });

  it("is not there while the saved version is the one the tab knows", () => {
    render(<DiskBar tab={requestTab("t")} />);
    expect(screen.queryByTestId("disk-bar")).toBeNull();
  });
});
