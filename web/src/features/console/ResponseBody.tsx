// The body of a request entry's answer, read from the core when the entry is opened.
import { useEffect, useState } from "react";
import { coreApi } from "../../core/current";
import { formatSize, t } from "../../i18n";
import type { ConsoleMeta } from "../../stores/console";

const shownBytes = 65_536;

type Shown = { text: string; cut: boolean } | { note: string } | null;

function decode(bytes: ArrayBuffer, charset: string | null): string {
  try {
    return new TextDecoder(charset ?? "utf-8").decode(bytes);
  } catch {
    return new TextDecoder("utf-8").decode(bytes);
  }
}

function fixedNote(meta: ConsoleMeta): string | null {
  if (meta.savedTo) return t("The body is saved to {path}", { path: meta.savedTo });
  if (meta.bodySize === 0 || meta.bodyKind === "empty") return t("The response has no body.");
  if (meta.bodyKind === "image" || meta.bodyKind === "binary") {
    return t("Binary data, {size} ({type}).", { size: formatSize(meta.bodySize), type: meta.contentType || t("unknown type") });
  }
  return null;
}

export function ResponseBody({ meta }: { meta: ConsoleMeta }) {
  const note = fixedNote(meta);
  const [shown, setShown] = useState<Shown>(null);
  useEffect(() => {
    if (note) return;
    let current = true;
    coreApi()
      .responseBody(meta.execId, null, meta.bodyKind === "json")
      .then(
        (bytes) => current && setShown({ text: decode(bytes.slice(0, shownBytes), meta.charset), cut: bytes.byteLength > shownBytes }),
        () => current && setShown({ note: t("The body is not kept any more: Larkspire keeps the bodies of the last 40 responses, and history those of requests sent from tabs.") }),
      );
    return () => {
      current = false;
    };
  }, [meta, note]);
  if (note) return <div className="console-note">{note}</div>;
  if (!shown) return null;
  if ("note" in shown) return <div className="console-note">{shown.note}</div>;
  return (
    <pre className="console-body" data-testid="console-response-body">
      {shown.text}
      {shown.cut && <div className="console-note">{t("Showing the first {shown} of {size}.", { shown: formatSize(shownBytes), size: formatSize(meta.bodySize) })}</div>}
    </pre>
  );
}
