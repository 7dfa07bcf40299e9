// The composer's text as the message `ws_send` takes, by the chosen format.
import type { WsOutgoing } from "../../core/contract";
import type { SavedMessage } from "../../core/documents";

export type ComposeFormat = SavedMessage["format"];

export type Composed = { ok: true; message: WsOutgoing } | { ok: false; error: string };

const invalid = (error: string): Composed => ({ ok: false, error });

function bytesToBase64(bytes: number[]): string {
  let binary = "";
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary);
}

function fromHex(text: string): Composed {
  const digits = text.replace(/0x/gi, "").replace(/[\s:,-]/g, "");
  if (!digits || digits.length % 2 !== 0 || !/^[0-9a-f]+$/i.test(digits))
    return invalid("The message is not hex: pairs of 0–9 and a–f, spaces allowed");
  const bytes: number[] = [];
  for (let i = 0; i < digits.length; i += 2) bytes.push(parseInt(digits.slice(i, i + 2), 16));
  return { ok: true, message: { kind: "binary", base64: bytesToBase64(bytes) } };
}

function fromBase64(text: string): Composed {
  const symbols = text.replace(/\s/g, "");
  if (!symbols || symbols.length % 4 !== 0 || !/^[A-Za-z0-9+/]+={0,2}$/.test(symbols)) return invalid("The message is not base64");
  return { ok: true, message: { kind: "binary", base64: symbols } };
}

// `text` is the composer's text with its variables already resolved.
export function composeMessage(text: string, format: ComposeFormat): Composed {
  switch (format) {
    case "json":
      try {
        JSON.parse(text);
      } catch {
        return invalid("The message is not valid JSON");
      }
      return { ok: true, message: { kind: "text", text } };
    case "hex":
      return fromHex(text);
    case "base64":
      return fromBase64(text);
    default:
      return { ok: true, message: { kind: "text", text } };
  }
}
