// The URL as it goes out: each part percent-encoded with its WHATWG set, a
// non-ASCII host in its IDNA ("xn--") form.
import { forbiddenInDomain, hostToAscii } from "./idna";
import { percentEncode } from "./percentEncode";

const schemePattern = /^([A-Za-z][A-Za-z0-9+.-]*:\/\/)/;

export interface UrlParts {
  scheme: string;
  userinfo: string | null;
  host: string;
  port: string;
  path: string;
  query: string | null;
  fragment: string | null;
}

function splitAuthority(authority: string): Pick<UrlParts, "userinfo" | "host" | "port"> {
  const at = authority.lastIndexOf("@");
  const userinfo = at < 0 ? null : authority.slice(0, at);
  const hostPort = authority.slice(at + 1);
  const bracket = hostPort.startsWith("[") ? hostPort.indexOf("]") : -1;
  const hostEnd = bracket >= 0 ? bracket + 1 : hostPort.indexOf(":") < 0 ? hostPort.length : hostPort.indexOf(":");
  return { userinfo, host: hostPort.slice(0, hostEnd), port: hostPort.slice(hostEnd) };
}

export function urlParts(url: string): UrlParts {
  const scheme = schemePattern.exec(url)?.[1] ?? "";
  const rest = url.slice(scheme.length);
  const authorityEnd = rest.search(/[/?#]/);
  const authority = authorityEnd < 0 ? rest : rest.slice(0, authorityEnd);
  const tail = authorityEnd < 0 ? "" : rest.slice(authorityEnd);
  const hash = tail.indexOf("#");
  const beforeHash = hash < 0 ? tail : tail.slice(0, hash);
  const question = beforeHash.indexOf("?");
  return {
    scheme,
    ...splitAuthority(authority),
    path: question < 0 ? beforeHash : beforeHash.slice(0, question),
    query: question < 0 ? null : beforeHash.slice(question + 1),
    fragment: hash < 0 ? null : tail.slice(hash + 1),
  };
}

const nonAscii = /[\u0080-\uffff]/;

export function asciiHost(host: string): string {
  if (!nonAscii.test(host) || host.startsWith("[")) return host;
  const converted = hostToAscii(host);
  return converted !== null && !forbiddenInDomain.test(converted) ? converted : percentEncode(host, "path");
}

function encodeUserinfo(userinfo: string): string {
  const colon = userinfo.indexOf(":");
  if (colon < 0) return percentEncode(userinfo, "userinfo");
  return `${percentEncode(userinfo.slice(0, colon), "userinfo")}:${percentEncode(userinfo.slice(colon + 1), "userinfo")}`;
}

export function normalizeUrl(url: string): string {
  const parts = urlParts(url);
  return (
    parts.scheme +
    (parts.userinfo !== null ? `${encodeUserinfo(parts.userinfo)}@` : "") +
    asciiHost(parts.host) +
    parts.port +
    percentEncode(parts.path, "path") +
    (parts.query !== null ? `?${percentEncode(parts.query, "specialQuery")}` : "") +
    (parts.fragment !== null ? `#${percentEncode(parts.fragment, "fragment")}` : "")
  );
}
