// The mark on a collection's row while its mock server runs; a click opens its tab.
import "./mock.css";
import type { MouseEvent } from "react";
import { t } from "../../i18n";
import { openMock } from "../../stores/tabs";
import { addressOf, serverOf, useMockServers } from "./store";

// Drawn on collection rows only (no folder).
export function MockRowMark({ collectionId, folderId }: { collectionId: string; folderId: string | null }) {
  const server = useMockServers((state) => serverOf(state, collectionId));
  const address = addressOf(server);
  if (folderId !== null || server.status !== "running" || !address) return null;
  const title = server.override
    ? t("The mock server answers at {address}; the collection’s requests go to it", { address })
    : t("The mock server answers at {address}", { address });
  const open = (event: MouseEvent) => {
    event.stopPropagation();
    openMock(collectionId);
  };
  return (
    <button type="button" className="mock-mark" data-testid="mock-mark" title={title} aria-label={title} onClick={open} onDoubleClick={(event) => event.stopPropagation()}>
      ⇄
    </button>
  );
}
