// The two bodies of a comparison: this response's text, why one side has none, and their diff.
import { useEffect, useState } from "react";
import type { ResponseMeta } from "../../core/contract";
import { t } from "../../i18n";
import { responseText } from "../../send/scriptIo";
import { diffBodies } from "./client";
import type { OtherResponse } from "./compared";
import type { DiffAnswer } from "./types";

export type BodyState = { state: "text"; text: string } | { state: "none"; note: string } | { state: "loading" };

export function useThisBody(meta: ResponseMeta): BodyState {
  const [body, setBody] = useState<BodyState>({ state: "loading" });
  useEffect(() => {
    if (meta.savedTo) return setBody({ state: "none", note: t("The body of this response is saved to a file, so the bodies are not compared.") });
    if (meta.bodyKind === "image" || meta.bodyKind === "binary") return setBody({ state: "none", note: t("Binary bodies are not compared.") });
    let current = true;
    responseText(meta).then(
      (text) => current && setBody({ state: "text", text }),
      () => current && setBody({ state: "none", note: t("The body of this response is not available, so the bodies are not compared.") }),
    );
    return () => {
      current = false;
    };
  }, [meta]);
  return body;
}

export function otherBodyNote(other: OtherResponse): string | null {
  if (other.noBody === "binary") return t("Binary bodies are not compared.");
  if (other.noBody === "file") return t("The body of this response is saved to a file, so the bodies are not compared.");
  if (other.noBody === "notKept") return t("The body of the other response is not kept in history (only bodies up to 2 MB are), so the bodies are not compared.");
  return null;
}

// The diff of two texts, asked again whenever a text, a key or an option changes; null while asked.
export function useDiff(left: string | null, leftKey: string, right: string | null, rightKey: string, structure: boolean, ignore: string[]): DiffAnswer | null {
  const [answer, setAnswer] = useState<DiffAnswer | null>(null);
  const ignoreKey = ignore.join("\n");
  useEffect(() => {
    if (left === null || right === null) return;
    let current = true;
    setAnswer(null);
    void diffBodies({ key: leftKey, text: left }, { key: rightKey, text: right }, { structure, ignore: ignoreKey ? ignoreKey.split("\n") : [] }).then((found) => current && setAnswer(found));
    return () => {
      current = false;
    };
  }, [left, leftKey, right, rightKey, structure, ignoreKey]);
  return left === null || right === null ? null : answer;
}
