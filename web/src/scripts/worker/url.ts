// Url objects: a URL text split into its parts, printed back as given until changed.
import { PropertyList } from "./propertyList";

export interface UrlParts {
  protocol?: string;
  auth?: { user: string; password?: string };
  host?: string[];
  port?: string;
  path?: string[];
  query?: unknown[];
  hash?: string;
}

function parseText(text: string): UrlParts {
  const parts: UrlParts = {};
  let rest = text;
  const scheme = /^([A-Za-z][A-Za-z0-9+.-]*):\/\//.exec(rest);
  if (scheme) {
    parts.protocol = scheme[1];
    rest = rest.slice(scheme[0].length);
  }
  const hashAt = rest.indexOf("#");
  if (hashAt >= 0) {
    parts.hash = rest.slice(hashAt + 1);
    rest = rest.slice(0, hashAt);
  }
  const queryAt = rest.indexOf("?");
  if (queryAt >= 0) {
    parts.query = rest.slice(queryAt + 1).split("&").filter((pair) => pair !== "");
    rest = rest.slice(0, queryAt);
  }
  const slash = rest.indexOf("/");
  let authority = slash >= 0 ? rest.slice(0, slash) : rest;
  parts.path = slash >= 0 ? rest.slice(slash + 1).split("/") : [];
  const at = authority.lastIndexOf("@");
  if (at >= 0) {
    const [user, ...password] = authority.slice(0, at).split(":");
    parts.auth = password.length ? { user, password: password.join(":") } : { user };
    authority = authority.slice(at + 1);
  }
  const port = /:(\d+|\{\{[^{}]+\}\})$/.exec(authority);
  if (port) {
    parts.port = port[1];
    authority = authority.slice(0, port.index);
  }
  parts.host = authority ? authority.split(".") : [];
  return parts;
}

export class Url {
  protocol?: string;
  auth?: { user: string; password?: string };
  host: string[] = [];
  port?: string;
  path: string[] = [];
  query: PropertyList;
  hash?: string;
  private original: string | null;
  private changed = false;

  constructor(given: unknown) {
    this.query = new PropertyList("query");
    this.original = null;
    this.update(given);
    this.changed = false;
  }

  static parse(text: string): UrlParts {
    return parseText(text);
  }

  static isUrl(value: unknown): boolean {
    return value instanceof Url;
  }

  update(given: unknown): void {
    const parts = typeof given === "string" ? parseText(given) : ((given ?? {}) as UrlParts & { raw?: string });
    this.original = typeof given === "string" ? given : null;
    this.protocol = parts.protocol;
    this.auth = parts.auth;
    this.host = Array.isArray(parts.host) ? parts.host : typeof parts.host === "string" ? String(parts.host).split(".") : [];
    this.port = parts.port;
    this.path = Array.isArray(parts.path) ? parts.path : typeof parts.path === "string" ? String(parts.path).replace(/^\//, "").split("/") : [];
    this.query = new PropertyList("query", parts.query ?? []);
    this.hash = parts.hash;
    this.changed = true;
  }

  isChanged(): boolean {
    return this.changed || this.query.changed;
  }

  getHost(): string {
    return this.host.join(".");
  }

  getRemote(forcePort?: boolean): string {
    const port = this.port ?? (forcePort ? (this.protocol === "https" ? "443" : "80") : undefined);
    return port ? `${this.getHost()}:${port}` : this.getHost();
  }

  getPath(): string {
    return "/" + this.path.join("/");
  }

  getQueryString(): string {
    return this.query.toString();
  }

  getPathWithQuery(): string {
    const query = this.getQueryString();
    return query ? `${this.getPath()}?${query}` : this.getPath();
  }

  getRaw(): string {
    return this.toString();
  }

  addQueryParams(params: unknown): void {
    const list = typeof params === "string" ? params.split("&") : Array.isArray(params) ? params : [params];
    for (const param of list) this.query.add(param);
  }

  removeQueryParams(params: unknown): void {
    const list = Array.isArray(params) ? params : [params];
    for (const param of list) this.query.remove(typeof param === "string" ? param : (param as { key: string }).key);
  }

  toString(forceProtocol?: boolean): string {
    if (this.original !== null && !this.isChanged()) {
      return forceProtocol && !/^[A-Za-z][A-Za-z0-9+.-]*:\/\//.test(this.original) ? "http://" + this.original : this.original;
    }
    let text = this.protocol ? `${this.protocol}://` : forceProtocol ? "http://" : "";
    if (this.auth) text += (this.auth.password !== undefined ? `${this.auth.user}:${this.auth.password}` : this.auth.user) + "@";
    text += this.getHost();
    if (this.port) text += `:${this.port}`;
    if (this.path.length) text += "/" + this.path.join("/");
    const query = this.getQueryString();
    if (this.query.count()) text += `?${query}`;
    if (this.hash !== undefined) text += `#${this.hash}`;
    return text;
  }

  toJSON(): Record<string, unknown> {
    return { raw: this.toString(), protocol: this.protocol, host: this.host, port: this.port, path: this.path, query: this.query.toJSON(), hash: this.hash };
  }
}
