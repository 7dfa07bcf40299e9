// Where the request goes when its URL takes a variable from the collection's running mock server.
import { t } from "../../../i18n";
import { useMockLayer } from "../../../stores/mockLayer";
import { openMock } from "../../../stores/tabs";
import { variableRefs, type VariableScope } from "../../../variables";

export function MockChip({ url, scope, collectionId }: { url: string; scope: VariableScope; collectionId: string | null }) {
  const override = useMockLayer((state) => (collectionId ? state.overrides[collectionId] : undefined));
  const fromMock = variableRefs(url).some((name) => scope.get(name)?.source === "mock");
  if (!override || !fromMock || !collectionId) return null;
  return (
    <button type="button" className="mock-chip" data-testid="mock-chip" title={override.address} onClick={() => openMock(collectionId)}>
      {override.recording ? t("Mock server · recording") : t("Mock server")}
    </button>
  );
}
