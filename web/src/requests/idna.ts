// A non-ASCII host's IDNA ("xn--") form. The UTS #46 tables (tr46) are large, so
// they load on first need; until they have, the window's own URL parser converts
// with the same options (the URL Standard's).
import type { toASCII } from "tr46";

export type HostConversion = (host: string) => string | null;

const standardOptions = { checkBidi: true, checkJoiners: true, useSTD3ASCIIRules: false, checkHyphens: false, transitionalProcessing: false, verifyDNSLength: false };
// The URL Standard's forbidden domain code points: a host that maps to one of them is not a domain.
// eslint-disable-next-line no-control-regex -- control characters are what it looks for
export const forbiddenInDomain = /[\x00-\x20#%/:<>?@[\\\]^|\x7f]/;

let tables: HostConversion | null = null;
let loading: Promise<HostConversion> | null = null;

export function loadIdnaTables(): Promise<HostConversion> {
  loading ??= import("tr46").then(({ toASCII: convert }: { toASCII: typeof toASCII }) => {
    tables = (host) => convert(host, standardOptions);
    return tables;
  });
  return loading;
}

// The URL parser decodes percent escapes first; a host with one is refused either way.
export function parserConversion(host: string): string | null {
  if (forbiddenInDomain.test(host)) return null;
  try {
    return new URL(`http://${host}/`).hostname;
  } catch {
    return null;
  }
}

export function hostToAscii(host: string): string | null {
  if (tables) return tables(host);
  void loadIdnaTables();
  return parserConversion(host);
}
