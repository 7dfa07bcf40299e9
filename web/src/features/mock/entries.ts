// The ways to a collection's mock server from elsewhere: the tree's context menu
// and the palette. A stopped server is started as its tab opens.
import { t, translate } from "../../i18n";
import { openMock } from "../../stores/tabs";
import type { MenuItem } from "../../stores/ui";
import { serverOf, useMockServers } from "./store";

const running = (collectionId: string) => serverOf(useMockServers.getState(), collectionId).status === "running";

export function openAndStart(collectionId: string): void {
  openMock(collectionId);
  void useMockServers.getState().start(collectionId, null);
}

export function mockMenuItems(collectionId: string): MenuItem[] {
  if (!running(collectionId)) return [{ label: translate("Start a mock server"), onSelect: () => openAndStart(collectionId) }];
  return [
    { label: translate("Mock server"), onSelect: () => openMock(collectionId) },
    { label: translate("Stop the mock server"), onSelect: () => void useMockServers.getState().stop(collectionId) },
  ];
}

// The palette's entry for the active tab's collection.
export function mockPaletteCommand(collection: { id: string; name: string }): { title: string; run: () => void } {
  const { id, name } = collection;
  return running(id)
    ? { title: t("Mock server of “{name}”", { name }), run: () => openMock(id) }
    : { title: t("Start the mock server of “{name}”", { name }), run: () => openAndStart(id) };
}
