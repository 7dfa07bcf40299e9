// What a collection's scripts may reach beyond their own request: the vault and
// the cookie jar of listed domains. Both are off until the user allows them.
import type { AskOperation } from "./types";

export interface ScriptGrants {
  vault: boolean;
  cookieDomains: string[];
}

export const noGrants: ScriptGrants = { vault: false, cookieDomains: [] };

// The grants kept in a collection's settings.
export function grantsOf(settings: Record<string, unknown> | undefined): ScriptGrants {
  const domains = settings?.scriptCookieDomains;
  return {
    vault: settings?.scriptVault === true,
    cookieDomains: Array.isArray(domains) ? domains.filter((domain): domain is string => typeof domain === "string") : [],
  };
}

function hostOf(url: string): string | null {
  try {
    return new URL(/^[a-z][a-z0-9+.-]*:\/\//i.test(url) ? url : `http://${url}`).hostname.toLowerCase();
  } catch {
    return null;
  }
}

export function domainAllowed(grants: ScriptGrants, host: string): boolean {
  return grants.cookieDomains.some((entry) => {
    const domain = entry.trim().replace(/^\.+/, "").toLowerCase();
    return domain !== "" && (host === domain || host.endsWith("." + domain));
  });
}

// Null when allowed, else the text the script's call fails with.
export function refusal(grants: ScriptGrants, op: AskOperation): string | null {
  if (op.op.startsWith("vault.")) {
    return grants.vault ? null : "This collection's scripts may not use the vault: allow it in the collection's settings.";
  }
  const url = (op as { url: string }).url;
  const host = hostOf(url);
  if (host === null) return `Not a URL: ${url}`;
  // A cookie set for a URL may name a domain of its own: both must be allowed.
  const named = op.op === "set" && typeof op.cookie.domain === "string" ? op.cookie.domain.replace(/^\.+/, "").toLowerCase() : "";
  for (const domain of named ? [host, named] : [host]) {
    if (!domainAllowed(grants, domain)) return `This collection's scripts may not use the cookies of ${domain}: add the domain in the collection's settings.`;
  }
  return null;
}
