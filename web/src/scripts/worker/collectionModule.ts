// The "postman-collection" module: Url, QueryParam, Header and PropertyList.
import { PropertyList, type Property } from "./propertyList";
import { Url } from "./url";

function parseHeaderText(text: string): Property[] {
  const folded = text.replace(/\r?\n[ \t]+/g, " ");
  return folded
    .split(/\r?\n/)
    .filter((line) => line.includes(":"))
    .map((line) => {
      const at = line.indexOf(":");
      return { key: line.slice(0, at).trim(), value: line.slice(at + 1).trim() };
    });
}

class Header {
  key: string;
  value: string;
  constructor(given: unknown, name?: string) {
    const member = typeof given === "string" && name !== undefined ? { key: name, value: given } : typeof given === "string" ? Header.parseSingle(given) : ((given ?? {}) as Property);
    this.key = String(member.key ?? "");
    this.value = String(member.value ?? "");
  }
  static parse(text: string): Property[] {
    return parseHeaderText(text);
  }
  static parseSingle(text: string): Property {
    return parseHeaderText(text)[0] ?? { key: "", value: "" };
  }
  static unparse(headers: Property[] | PropertyList): string {
    const list = headers instanceof PropertyList ? headers.members : headers;
    return list.filter((header) => !header.disabled).map((header) => `${header.key}: ${header.value ?? ""}\r\n`).join("");
  }
  static unparseSingle(header: Property): string {
    return `${header.key}: ${header.value ?? ""}`;
  }
  static isHeader(value: unknown): boolean {
    return value instanceof Header;
  }
  static create(value: unknown, name?: string): Header {
    return new Header(value, name);
  }
  toString(): string {
    return `${this.key}: ${this.value}`;
  }
}

class QueryParam {
  key: string;
  value: string | null;
  constructor(given: unknown) {
    const member = typeof given === "string" ? QueryParam.parseSingle(given) : ((given ?? {}) as Property);
    this.key = String(member.key ?? "");
    this.value = member.value === undefined ? null : member.value;
  }
  static parse(text: string): Property[] {
    return text.split("&").filter(Boolean).map((pair) => QueryParam.parseSingle(pair));
  }
  static parseSingle(text: string): Property {
    const at = text.indexOf("=");
    return at < 0 ? { key: text, value: null } : { key: text.slice(0, at), value: text.slice(at + 1) };
  }
  static unparse(params: Property[] | PropertyList): string {
    const list = params instanceof PropertyList ? params.members : params;
    return list.filter((param) => !param.disabled).map(QueryParam.unparseSingle).join("&");
  }
  static unparseSingle(param: Property): string {
    return param.value === null || param.value === undefined ? param.key : `${param.key}=${param.value}`;
  }
  static isQueryParam(value: unknown): boolean {
    return value instanceof QueryParam;
  }
  toString(): string {
    return QueryParam.unparseSingle({ key: this.key, value: this.value });
  }
}

class ScriptPropertyList extends PropertyList {
  constructor(_type?: unknown, _parent?: unknown, members: unknown[] = []) {
    super("field", members);
  }
  static isPropertyList(value: unknown): boolean {
    return value instanceof PropertyList;
  }
}

const classes: Record<string, unknown> = { Url, QueryParam, Header, PropertyList: ScriptPropertyList };

// Reading another capitalised member reports it through `missing`.
export function collectionModule(missing: (name: string) => Error): Record<string, unknown> {
  return new Proxy(classes, {
    get(target, name) {
      if (typeof name === "string" && name in target) return target[name];
      if (typeof name === "string" && /^[A-Z]/.test(name)) throw missing(name);
      return undefined;
    },
  });
}

export const postmanCollection = classes;
