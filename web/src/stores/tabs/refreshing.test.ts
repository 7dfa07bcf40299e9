import { beforeEach, describe, expect, it } from "vitest";
import { chooseCoreApi } from "../../core/current";
import { createPreview } from "../../preview/mock";
import { resetAllStores } from "../store";
import { useWorkspace } from "../workspace";
import type { RequestTab } from "./model/tab";
import { editDraft, openRequest } from "./opening";
import { refreshAfterSync } from "./refreshing";
import { useTabs } from "./store";

beforeEach(() => resetAllStores());

const tabOf = (itemId: string) => useTabs.getState().tabs.find((tab): tab is RequestTab => tab.kind === "request" && tab.itemId === itemId)!;
const urlOf = (tab: RequestTab) => tab.draft.url;

describe("refreshing tabs after a merge", () => {
  it("re-reads the saved tabs of the merged collection and leaves edited ones and other collections alone", async () => {
    const { api } = createPreview();
    chooseCoreApi(api);
    await useWorkspace.getState().load();
    const { items, collectionOrder } = useWorkspace.getState();
    const requests = Object.values(items).filter((item) => item.kind === "request");
    const [clean, edited] = requests.filter((item) => item.collectionId === collectionOrder[0]);
    const elsewhere = requests.find((item) => item.collectionId === collectionOrder[1])!;
    for (const item of [clean, edited, elsewhere]) await openRequest(item.id, { preview: false });
    editDraft(tabOf(edited.id).id, (draft) => ({ ...draft, url: "https://mine.test/" }));

    for (const item of [clean, edited, elsewhere]) {
      const record = await api.getRequest(item.id);
      await api.saveRequest(item.id, `${record.name} (merged)`, { ...record.data, url: "https://merged.test/" });
    }
    await refreshAfterSync([collectionOrder[0]], []);

    expect(tabOf(clean.id)).toMatchObject({ name: `${clean.name} (merged)`, savedName: `${clean.name} (merged)` });
    expect(urlOf(tabOf(clean.id))).toBe("https://merged.test/");
    expect(urlOf(tabOf(edited.id))).toBe("https://mine.test/");
    expect(tabOf(edited.id).name).toBe(edited.name);
    expect(urlOf(tabOf(elsewhere.id))).not.toBe("https://merged.test/");
  });
});
