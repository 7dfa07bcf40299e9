// Authorization handed down from folders and the collection, and its labels.
import { t } from "../i18n";
import type { Auth } from "./document";

export interface AuthLink {
  kind: "folder" | "collection";
  id: string;
  name: string;
  auth: Partial<Auth> | null | undefined;
}

export interface EffectiveAuth {
  auth: Partial<Auth>;
  source: "request" | "folder" | "collection";
  id: string | null;
  name: string;
}

export function effectiveAuth(auth: Partial<Auth> | undefined, chain: AuthLink[]): EffectiveAuth | null {
  if (auth && auth.type !== "inherit") return { auth, source: "request", id: null, name: "this request" };
  const link = chain.find((entry) => entry.auth && entry.auth.type !== "inherit");
  return link?.auth ? { auth: link.auth, source: link.kind, id: link.id, name: link.name } : null;
}

const importedLabels: Record<string, string> = {
  oauth2: "OAuth 2.0",
  oauth1: "OAuth 1.0",
  digest: "Digest",
  hawk: "Hawk",
  awsv4: "AWS Signature",
  ntlm: "NTLM",
  edgegrid: "Akamai EdgeGrid",
  jwt: "JWT Bearer",
  asap: "ASAP",
};

export function authLabel(auth: Partial<Auth>): string {
  switch (auth.type) {
    case "inherit":
      return t("Inherit");
    case "none":
      return t("No auth");
    case "bearer":
      return t("Bearer token");
    case "basic":
      return t("Basic auth");
    case "apikey":
      return t("API key");
    default: {
      const kind = typeof auth.postmanType === "string" ? auth.postmanType : "";
      return importedLabels[kind] ?? (kind || t("Unsupported"));
    }
  }
}
