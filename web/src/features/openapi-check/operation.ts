// Which operation of a description a request belongs to, by method and path.
import type { Description, Operation } from "./types";

// The path of a URL as written: variables kept, the base address left out.
export function requestPath(url: string): string {
  let text = url.trim();
  text = text.split("#")[0].split("?")[0];
  const reference = /^\{\{[^{}]*\}\}/.exec(text);
  if (reference) text = text.slice(reference[0].length);
  else {
    const authority = /^[a-z][a-z0-9+.-]*:\/\/[^/]*/i.exec(text);
    if (authority) text = text.slice(authority[0].length);
    else if (!text.startsWith("/")) {
      const slash = text.indexOf("/");
      text = slash < 0 ? "/" : text.slice(slash);
    }
  }
  return text.startsWith("/") ? text : `/${text}`;
}

export const segmentsOf = (path: string): string[] => path.split("/").filter((segment) => segment !== "");

function decoded(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

const isTemplate = (segment: string) => /^\{[^{}]+\}$/.test(segment);
const isVariable = (segment: string) => segment.startsWith(":") || /^\{\{[^{}]*\}\}$/.test(segment);

// The score of an operation path against request segments of the same count, or null.
function score(template: string[], request: string[]): number | null {
  if (template.length !== request.length) return null;
  let total = 0;
  for (let index = 0; index < template.length; index += 1) {
    const want = template[index];
    const have = request[index];
    if (isTemplate(want)) continue;
    if (isVariable(have)) return null;
    if (want !== have && decoded(want) !== decoded(have)) return null;
    total += 2;
  }
  return total;
}

export function scoreOperation(operationPath: string, request: string[]): number | null {
  const template = segmentsOf(operationPath);
  const whole = score(template, request);
  if (whole !== null) return whole;
  if (request.length <= template.length) return null;
  const tail = score(template, request.slice(request.length - template.length));
  return tail === null ? null : tail - 1;
}

export function matchOperation(description: Description, method: string, url: string): Operation | null {
  const request = segmentsOf(requestPath(url));
  let best: { op: Operation; score: number } | null = null;
  for (const op of description.operations) {
    if (op.method.toLowerCase() !== method.toLowerCase()) continue;
    const found = scoreOperation(op.path, request);
    if (found !== null && (best === null || found > best.score)) best = { op, score: found };
  }
  return best?.op ?? null;
}
