// Bytes of a body as text for the view: cut at the view limit, decoded with the
// response's charset (UTF-8 when the decoder does not know it), in chunks.
import { rowChars, viewTextBytes } from "./limits";

export interface DecodedText {
  text: string;
  truncated: boolean;
  // Where each drawn row starts; a row ends at a line feed or after `rowChars`.
  rowStarts: Uint32Array;
}

const chunkBytes = 1 << 20;

function decoderFor(charset: string | null): TextDecoder {
  try {
    return new TextDecoder(charset || "utf-8");
  } catch {
    return new TextDecoder("utf-8");
  }
}

export function rowStartsOf(text: string, width = rowChars): Uint32Array {
  let starts = new Uint32Array(Math.max(16, Math.ceil(text.length / 64)));
  let count = 0;
  const push = (at: number) => {
    if (count === starts.length) {
      const grown = new Uint32Array(starts.length * 2);
      grown.set(starts);
      starts = grown;
    }
    starts[count++] = at;
  };
  let start = 0;
  push(0);
  while (start < text.length) {
    const feed = text.indexOf("\n", start);
    const end = feed < 0 ? text.length : feed;
    for (let at = start + width; at < end; at += width) push(at);
    if (feed < 0) break;
    start = feed + 1;
    push(start);
  }
  return starts.slice(0, count);
}

// Decodes in chunks; `pause` lets the caller yield between them.
export async function decodeBody(bytes: ArrayBuffer, charset: string | null, pause: () => Promise<void> = async () => {}): Promise<DecodedText> {
  const truncated = bytes.byteLength > viewTextBytes;
  const view = new Uint8Array(bytes, 0, Math.min(bytes.byteLength, viewTextBytes));
  const decoder = decoderFor(charset);
  const parts: string[] = [];
  for (let at = 0; at < view.length; at += chunkBytes) {
    parts.push(decoder.decode(view.subarray(at, at + chunkBytes), { stream: at + chunkBytes < view.length }));
    await pause();
  }
  parts.push(decoder.decode());
  const text = parts.join("");
  return { text, truncated, rowStarts: rowStartsOf(text) };
}
