// A collection's documentation, read again whenever the collection or the workspace's items change.
import { useEffect, useState } from "react";
import { coreApi } from "../../core/current";
import { errorText } from "../../core/errors";
import { useWorkspace } from "../../stores/workspace";
import type { AuthLink } from "../../requests/auth";
import type { RequestDocument } from "../../requests/document";
import type { CodeGenerator } from "../../ui/feature";
import { exampleCode } from "./exampleRequest";
import type { Markdown } from "./html";
import { buildDocument, type DocCollection } from "./model";
import { loadMarkdown } from "./renderer";

export type DocumentState = { kind: "loading" } | { kind: "failed"; error: string } | { kind: "ready"; document: DocCollection; markdown: Markdown };

export function useDocument(collectionId: string, generator: CodeGenerator | null): DocumentState {
  const { collection, items, children } = useWorkspace((state) => ({ collection: state.collections[collectionId], items: state.items, children: state.children }));
  const [state, setState] = useState<DocumentState>({ kind: "loading" });
  useEffect(() => {
    if (!collection) return;
    let current = true;
    const api = coreApi();
    Promise.all([api.records(collectionId), api.collectionExamples(collectionId), loadMarkdown()])
      .then(([{ requests, folders }, examples, markdown]) => {
        const makeCode = generator ? (request: RequestDocument, chain: AuthLink[]) => ({ language: generator.label, syntax: generator.syntax, text: exampleCode(request, chain, generator) }) : undefined;
        if (current) setState({ kind: "ready", document: buildDocument({ collection, children, requests, folders, examples: examples ?? {} }, makeCode), markdown });
      })
      .catch((error: unknown) => current && setState({ kind: "failed", error: errorText(error) }));
    return () => {
      current = false;
    };
  }, [collectionId, collection, items, children, generator]);
  return state;
}
