// Keeps the variable layer in step with the servers: a running server with an
// override and a port puts its address in place of that variable.
import { useMockLayer } from "../../stores/mockLayer";
import { useSettings } from "../../stores/settings";
import { useVault } from "../../stores/vault";
import { useWorkspace } from "../../stores/workspace";
import { useTabs, type Tab } from "../../stores/tabs";
import { useUi } from "../../stores/ui";
import { translate } from "../../i18n";
import { serverAddress } from "./model";
import { useMockServers, type MockServersState } from "./store";

function syncLayer(state: MockServersState): void {
  const layer = useMockLayer.getState();
  for (const [collectionId, server] of Object.entries(state.servers)) {
    const wanted = server.status === "running" && server.override && server.port !== null
      ? { variable: server.override, address: serverAddress(server.port), recording: server.recording }
      : null;
    const now = layer.overrides[collectionId];
    const same = wanted === null ? !now : !!now && now.variable === wanted.variable && now.address === wanted.address && now.recording === wanted.recording;
    if (!same) layer.setOverride(collectionId, wanted);
  }
}

const mockTabs = (tabs: Tab[]) => new Set(tabs.flatMap((tab) => (tab.kind === "mock" ? [tab.collectionId] : [])));

// A closed mock tab stops its collection's server, and the notice says so.
function stopClosedTabs(before: Set<string>, after: Set<string>): void {
  const servers = useMockServers.getState();
  for (const collectionId of before) {
    if (after.has(collectionId) || (servers.servers[collectionId]?.status ?? "stopped") === "stopped") continue;
    void servers.stop(collectionId);
    // A deleted collection's tab goes with it; that needs no notice.
    const collection = useWorkspace.getState().collections[collectionId];
    if (collection) useUi.getState().toast(translate("The mock server of “{name}” stopped with its tab.", { name: collection.name }));
  }
}

// What the recording setting is made of: the scope of the service's address, the
// collections' requests and the send settings.
function reapplyOnChange(): void {
  const reapply = () => void useMockServers.getState().reapplyRecordings();
  useWorkspace.subscribe((state, previous) => {
    const changed = (["activeEnvId", "environments", "globals", "collections", "items"] as const).some((key) => state[key] !== previous[key]);
    if (changed) reapply();
  });
  useSettings.subscribe(reapply);
  useVault.subscribe((state, previous) => state.secrets !== previous.secrets && reapply());
}

// A deleted collection's server stops.
function stopDeletedCollections(collections: Record<string, unknown>): void {
  const servers = useMockServers.getState();
  for (const [collectionId, server] of Object.entries(servers.servers))
    if (server.status !== "stopped" && !(collectionId in collections)) void servers.stop(collectionId);
}

export function startMockServices(): void {
  useMockServers.subscribe((state) => syncLayer(state));
  reapplyOnChange();
  useWorkspace.subscribe((state, previous) => {
    if (state.collections !== previous.collections) stopDeletedCollections(state.collections);
  });
  useTabs.subscribe((state, previous) => {
    if (state.tabs !== previous.tabs) stopClosedTabs(mockTabs(previous.tabs), mockTabs(state.tabs));
  });
  void useMockServers.getState().restoreRunning();
}
