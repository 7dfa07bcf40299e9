// The collection tab's mock-server panel: the server's state and the way to its tab.
import { t } from "../../i18n";
import { openMock } from "../../stores/tabs";
import { openAndStart } from "./entries";
import { addressOf, serverOf, useMockServers } from "./store";

export function CollectionMockPanel({ collectionId }: { collectionId: string }) {
  const server = useMockServers((state) => serverOf(state, collectionId));
  const address = addressOf(server);
  return (
    <div className="mock-panel" data-testid="mock-panel">
      {server.status === "running" && address ? (
        <>
          <p>{t("The mock server answers at {address}", { address })}</p>
          <button type="button" data-testid="mock-open" onClick={() => openMock(collectionId)}>{t("Mock server")}</button>
          <button type="button" onClick={() => void useMockServers.getState().stop(collectionId)}>{t("Stop the mock server")}</button>
        </>
      ) : (
        <button type="button" data-testid="mock-start-here" onClick={() => openAndStart(collectionId)}>{t("Start a mock server")}</button>
      )}
    </div>
  );
}
