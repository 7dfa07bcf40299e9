// The body pieces of "-d", "--data-*" and "--json" as curl reads them. curl joins
// the pieces with "&" ("--json" pieces without), reads "@file" itself and
// encodes "--data-urlencode" values. A file is not read here: its piece keeps
// the path.

export type DataPiece = { text: string } | { file: string; kind: "stripped" | "binary" | "encoded"; name: string | null };

// curl's escaping of an encoded value: letters, digits and "-._~" stay, a blank becomes "+".
export function curlEscape(text: string): string {
  let out = "";
  for (const byte of new TextEncoder().encode(text)) {
    const char = String.fromCharCode(byte);
    if (/[A-Za-z0-9\-._~]/.test(char)) out += char;
    else if (char === " ") out += "+";
    else out += `%${byte.toString(16).toUpperCase().padStart(2, "0")}`;
  }
  return out;
}

// "content", "=content", "name=content", "@file" and "name@file"; a "=" anywhere wins over "@".
export function encodedPiece(value: string): DataPiece {
  const equals = value.indexOf("=");
  const at = equals < 0 ? value.indexOf("@") : -1;
  const split = equals >= 0 ? equals : at;
  if (split < 0) return { text: curlEscape(value) };
  const name = value.slice(0, split);
  const content = value.slice(split + 1);
  if (at >= 0) return { file: content, kind: "encoded", name: name === "" ? null : name };
  return { text: name === "" ? curlEscape(content) : `${name}=${curlEscape(content)}` };
}

// The piece of one data option; "--data-raw" never reads a file.
export function dataPiece(option: string, value: string): DataPiece {
  if (option === "data-urlencode") return encodedPiece(value);
  if (option === "data-raw" || !value.startsWith("@")) return { text: value };
  return { file: value.slice(1), kind: option === "data" || option === "data-ascii" ? "stripped" : "binary", name: null };
}

export const isFilePiece = (piece: DataPiece): piece is Extract<DataPiece, { file: string }> => "file" in piece;
