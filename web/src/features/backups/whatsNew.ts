// Release-note sections: parsing, version order, which sections to show, inline marks.

export interface NoteSection {
  version: string;
  items: string[];
}

const sectionHeading = /^## (\d+\.\d+\.\d+)$/;

export function parseReleaseNotes(text: string): NoteSection[] {
  const sections: NoteSection[] = [];
  let current: NoteSection | null = null;
  for (const raw of text.split(/\r?\n/)) {
    const line = raw.trim();
    const heading = sectionHeading.exec(line);
    if (heading) {
      current = { version: heading[1], items: [] };
      sections.push(current);
    } else if (line.startsWith("#")) {
      current = null;
    } else if (current && line) {
      if (raw.startsWith("- ")) current.items.push(raw.slice(2).trim());
      else if (current.items.length > 0 && !raw.startsWith(" ") && !line.startsWith("-") && !line.startsWith("*")) current.items.push(line);
      else if (current.items.length > 0) current.items[current.items.length - 1] += ` ${line}`;
      else current.items.push(line);
    }
  }
  return sections;
}

const parts = (version: string) => {
  const dash = version.indexOf("-");
  return dash < 0 ? { main: version, pre: null } : { main: version.slice(0, dash), pre: version.slice(dash + 1) };
};

// Missing parts and parts that are not numbers count as 0.
const numberOr0 = (text: string | undefined) => (text !== undefined && /^\d+$/.test(text) ? Number(text) : 0);

function comparePre(a: string, b: string): number {
  const left = a.split(".");
  const right = b.split(".");
  for (let i = 0; i < Math.max(left.length, right.length); i++) {
    if (left[i] === undefined) return -1;
    if (right[i] === undefined) return 1;
    const leftNumeric = /^\d+$/.test(left[i]);
    const rightNumeric = /^\d+$/.test(right[i]);
    if (leftNumeric && rightNumeric) {
      const difference = Number(left[i]) - Number(right[i]);
      if (difference !== 0) return Math.sign(difference);
    } else if (leftNumeric !== rightNumeric) {
      return leftNumeric ? -1 : 1;
    } else if (left[i] !== right[i]) {
      return left[i] < right[i] ? -1 : 1;
    }
  }
  return 0;
}

export function compareVersions(a: string, b: string): number {
  const left = parts(a);
  const right = parts(b);
  const leftNumbers = left.main.split(".");
  const rightNumbers = right.main.split(".");
  for (let i = 0; i < Math.max(leftNumbers.length, rightNumbers.length); i++) {
    const difference = numberOr0(leftNumbers[i]) - numberOr0(rightNumbers[i]);
    if (difference !== 0) return Math.sign(difference);
  }
  if (left.pre === null && right.pre === null) return 0;
  if (left.pre === null) return 1;
  if (right.pre === null) return -1;
  return comparePre(left.pre, right.pre);
}

// Above the previous version and up to the running one's base; without a previous one, the base only.
export function selectSections(sections: NoteSection[], version: string, from: string | null): NoteSection[] {
  const base = parts(version).main;
  return sections
    .filter((section) =>
      from ? compareVersions(section.version, base) <= 0 && compareVersions(section.version, from) > 0 : compareVersions(section.version, base) === 0,
    )
    .sort((a, b) => compareVersions(b.version, a.version));
}

// Updater notes "English · Russian" are shown in the interface's language.
export function notesFor(notes: string, language: string): string {
  const split = notes.split(" · ");
  if (split.length === 2) return language === "ru" ? split[1] : split[0];
  return notes;
}

export type InlinePart = { kind: "text" | "bold" | "code" | "key"; text: string };

const inline = /\*\*(.+?)\*\*|`([^`]+)`|<kbd>(.+?)<\/kbd>|\[([^\]]+)\]\(([^)]*)\)/g;

export function inlineParts(item: string): InlinePart[] {
  const out: InlinePart[] = [];
  let last = 0;
  for (const match of item.matchAll(inline)) {
    if (match.index > last) out.push({ kind: "text", text: item.slice(last, match.index) });
    if (match[1] !== undefined) out.push({ kind: "bold", text: match[1] });
    else if (match[2] !== undefined) out.push({ kind: "code", text: match[2] });
    else if (match[3] !== undefined) out.push({ kind: "key", text: match[3] });
    else out.push({ kind: "text", text: match[4] });
    last = match.index + match[0].length;
  }
  if (last < item.length) out.push({ kind: "text", text: item.slice(last) });
  return out;
}
