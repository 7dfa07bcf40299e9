// The stored requests a comparison shows, read with `get_request`.
import { useEffect, useState } from "react";
import type { RequestRecord } from "../../core/contract";
import { coreApi } from "../../core/current";
import { errorText } from "../../core/errors";

export type StoredRequests = { kind: "loading" } | { kind: "failed"; message: string } | { kind: "read"; records: RequestRecord[] };

export function useStoredRequests(ids: string[]): StoredRequests {
  const [stored, setStored] = useState<StoredRequests>({ kind: "loading" });
  const key = ids.join("\n");
  useEffect(() => {
    if (key === "") return;
    let current = true;
    setStored({ kind: "loading" });
    Promise.all(key.split("\n").map((id) => coreApi().getRequest(id)))
      .then((records) => current && setStored({ kind: "read", records }))
      .catch((error) => current && setStored({ kind: "failed", message: errorText(error) }));
    return () => {
      current = false;
    };
  }, [key]);
  return stored;
}
