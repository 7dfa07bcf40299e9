// A collection's documentation, read again whenever the collection or the workspace's items change.
import { useEffect, useState } from "react";
import { coreApi } from "../../core/current";
import { errorText } from "../../core/errors";
import { useWorkspace } from "../../stores/workspace";
import type { Markdown } from "./html";
import { buildDocument, type DocCollection } from "./model";
import { loadMarkdown } from "./renderer";

export type DocumentState = { kind: "loading" } | { kind: "failed"; error: string } | { kind: "ready"; document: DocCollection; markdown: Markdown };

export function useDocument(collectionId: string): DocumentState {
  const { collection, items, children } = useWorkspace((state) => ({ collection: state.collections[collectionId], items: state.items, children: state.children }));
  const [state, setState] = useState<DocumentState>({ kind: "loading" });
  useEffect(() => {
    if (!collection) return;
    let current = true;
    const api = coreApi();
    Promise.all([api.records(collectionId), api.collectionExamples(collectionId), loadMarkdown()])
      .then(([{ requests, folders }, examples, markdown]) => {
        if (current) setState({ kind: "ready", document: buildDocument({ collection, children, requests, folders, examples: examples ?? {} }), markdown });
      })
      .catch((error: unknown) => current && setState({ kind: "failed", error: errorText(error) }));
    return () => {
      current = false;
    };
  }, [collectionId, collection, items, children]);
  return state;
}
