// Percent-encoding with the WHATWG URL Standard's encode sets. A "%" that starts
// an escape stays, so text that is already encoded is not encoded twice.

const c0AndAbove = (byte: number) => byte < 0x20 || byte > 0x7e;

const setOf = (characters: string) => new Set([...characters].map((character) => character.charCodeAt(0)));

const fragmentSet = setOf(' "<>`');
const querySet = setOf(' "#<>');
const specialQuerySet = setOf(" \"#<>'");
const pathSet = setOf(' "#<>?^`{}');
const userinfoSet = setOf(' "#<>?^`{}/:;=@[\\]|');

export type EncodeSet = "fragment" | "query" | "specialQuery" | "path" | "userinfo";

const sets: Record<EncodeSet, Set<number>> = { fragment: fragmentSet, query: querySet, specialQuery: specialQuerySet, path: pathSet, userinfo: userinfoSet };

const isHex = (byte: number | undefined) => byte !== undefined && ((byte >= 0x30 && byte <= 0x39) || (byte >= 0x41 && byte <= 0x46) || (byte >= 0x61 && byte <= 0x66));

const hex = (byte: number) => `%${byte.toString(16).toUpperCase().padStart(2, "0")}`;

export function percentEncode(text: string, set: EncodeSet): string {
  const encoded = sets[set];
  const bytes = new TextEncoder().encode(text);
  let out = "";
  for (let index = 0; index < bytes.length; index += 1) {
    const byte = bytes[index];
    if (byte === 0x25 && isHex(bytes[index + 1]) && isHex(bytes[index + 2])) out += "%";
    else if (c0AndAbove(byte) || encoded.has(byte)) out += hex(byte);
    else out += String.fromCharCode(byte);
  }
  return out;
}
