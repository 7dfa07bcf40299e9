import { beforeEach, describe, expect, it } from "vitest";
import { chooseCoreApi } from "../../core/current";
import { createPreview } from "../../preview/mock";
import { resetAllStores } from "../store";
import { useWorkspace } from "../workspace";
import { takeFromDisk } from "./disk";
import type { RequestTab } from "./model/tab";
import { editDraft, openRequest } from "./opening";
import { useTabs } from "./store";

beforeEach(() => resetAllStores());

const urlOf = (data: unknown) => (data as { url: string }).url;

async function changedElsewhere() {
  const { api } = createPreview();
  chooseCoreApi(api);
  await useWorkspace.getState().load();
  const item = Object.values(useWorkspace.getState().items).find((entry) => entry.kind === "request")!;
  await openRequest(item.id, { preview: false });
  const tab = () => useTabs.getState().tabs.find((entry): entry is RequestTab => entry.kind === "request" && entry.itemId === item.id)!;
  editDraft(tab().id, (draft) => ({ ...draft, url: "https://mine.test/" }));
  const record = await api.getRequest(item.id);
  await api.saveRequest(item.id, "Renamed on disk", { ...record.data, url: "https://disk.test/" });
  useTabs.getState().patch(tab().id, { changedOnDisk: true, changedByAgent: true } as Partial<RequestTab>);
  return tab;
}

describe("a version that changed on disk", () => {
  it("replaces draft and name when taken", async () => {
    const tab = await changedElsewhere();
    await takeFromDisk(tab().id, true);
    expect(tab()).toMatchObject({ name: "Renamed on disk", savedName: "Renamed on disk", changedOnDisk: false, changedByAgent: false });
    expect(urlOf(tab().draft)).toBe("https://disk.test/");
  });

  it("keeps the user's changes, now unsaved against it, when not", async () => {
    const tab = await changedElsewhere();
    const name = tab().name;
    await takeFromDisk(tab().id, false);
    expect(tab()).toMatchObject({ name, savedName: "Renamed on disk", changedOnDisk: false, changedByAgent: false });
    expect(urlOf(tab().draft)).toBe("https://mine.test/");
    expect(urlOf(tab().saved)).toBe("https://disk.test/");
  });
});
