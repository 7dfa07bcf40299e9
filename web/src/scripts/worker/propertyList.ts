// Lists of {key, value, disabled} members: headers, query parameters and form fields.

export interface Property {
  key: string;
  value: string | null;
  disabled?: boolean;
  [field: string]: unknown;
}

export type ListKind = "header" | "query" | "field";

type Predicate = (member: Property, index: number) => boolean;

function splitText(kind: ListKind, text: string): Property {
  if (kind === "header") {
    const at = text.indexOf(":");
    return at < 0 ? { key: text.trim(), value: "" } : { key: text.slice(0, at).trim(), value: text.slice(at + 1).trim() };
  }
  const at = text.indexOf("=");
  return at < 0 ? { key: text, value: null } : { key: text.slice(0, at), value: text.slice(at + 1) };
}

export class PropertyList {
  members: Property[];
  changed = false;

  constructor(
    readonly kind: ListKind,
    members: unknown[] = [],
  ) {
    this.members = members.map((member) => this.toMember(member));
  }

  private toMember(member: unknown): Property {
    if (typeof member === "string") return splitText(this.kind, member);
    const given = (member ?? {}) as Record<string, unknown>;
    const value = given.value === undefined || given.value === null ? (this.kind === "query" ? null : "") : String(given.value);
    const key = String(given.key ?? given.name ?? "");
    return { ...given, key, value, ...(given.disabled ? { disabled: true } : {}) } as Property;
  }

  private sameKey(a: string, b: string): boolean {
    return this.kind === "header" ? a.toLowerCase() === b.toLowerCase() : a === b;
  }

  private touch(): void {
    this.changed = true;
  }

  add(member: unknown): void {
    this.members.push(this.toMember(member));
    this.touch();
  }
  append(member: unknown): void {
    this.add(member);
  }
  prepend(member: unknown): void {
    this.members.unshift(this.toMember(member));
    this.touch();
  }
  upsert(member: unknown): void {
    const next = this.toMember(member);
    const at = this.members.findIndex((item) => this.sameKey(item.key, next.key));
    if (at < 0) this.members.push(next);
    else this.members[at] = { ...this.members[at], ...next };
    this.touch();
  }
  remove(which: unknown): void {
    const match: Predicate =
      typeof which === "function"
        ? (which as Predicate)
        : typeof which === "string"
          ? (member) => this.sameKey(member.key, which)
          : (member) => member === which || (!!which && this.sameKey(member.key, String((which as Property).key)));
    this.members = this.members.filter((member, index) => !match(member, index));
    this.touch();
  }
  clear(): void {
    this.members = [];
    this.touch();
  }
  one(key: string): Property | undefined {
    const found = this.members.filter((member) => this.sameKey(member.key, key));
    return found.find((member) => !member.disabled) ?? found[found.length - 1];
  }
  get(key: string): string | null | undefined {
    return this.members.find((member) => !member.disabled && this.sameKey(member.key, key))?.value;
  }
  has(key: string, value?: unknown): boolean {
    return this.members.some((member) => this.sameKey(member.key, key) && (value === undefined || member.value === value));
  }
  all(): Property[] {
    return [...this.members];
  }
  count(): number {
    return this.members.length;
  }
  idx(index: number): Property | undefined {
    return this.members[index];
  }
  each(fn: (member: Property, index: number) => void): void {
    this.members.forEach(fn);
  }
  filter(fn: Predicate): Property[] {
    return this.members.filter(fn);
  }
  find(fn: Predicate): Property | undefined {
    return this.members.find(fn);
  }
  map<T>(fn: (member: Property, index: number) => T): T[] {
    return this.members.map(fn);
  }
  reduce<T>(fn: (acc: T, member: Property, index: number) => T, initial: T): T {
    return this.members.reduce(fn, initial);
  }
  toObject(): Record<string, string | null> {
    const object: Record<string, string | null> = {};
    for (const member of this.members) if (!member.disabled) object[member.key] = member.value;
    return object;
  }
  toJSON(): Property[] {
    return this.members.map((member) => ({ ...member }));
  }
  toString(): string {
    const enabled = this.members.filter((member) => !member.disabled);
    if (this.kind === "header") return enabled.map((member) => `${member.key}: ${member.value ?? ""}`).join("\n");
    return enabled.map((member) => (member.value === null ? member.key : `${member.key}=${member.value}`)).join("&");
  }
}
