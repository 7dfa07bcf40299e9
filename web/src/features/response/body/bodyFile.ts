// The file name a saved body is offered under.
import type { ResponseMeta } from "../../../core/contract";

const extensions: Record<string, string> = { json: "json", xml: "xml", html: "html", text: "txt", binary: "bin", empty: "txt", javascript: "js", csv: "csv" };

export function bodyFileName(meta: Pick<ResponseMeta, "bodyKind" | "contentType">): string {
  if (meta.bodyKind === "image") {
    const subtype = meta.contentType.split(";")[0].split("/")[1]?.trim();
    return `response.${subtype || "png"}`;
  }
  return `response.${extensions[meta.bodyKind] ?? "txt"}`;
}
