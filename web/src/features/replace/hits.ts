// Hits of a pattern in the targets' fields, and the documents rebuilt with the chosen replacements.
import { collectionFields, environmentFields, folderFields, requestFields, writeAt, type Field } from "./fields";
import { replacementOf } from "./pattern";

export type TargetKind = "request" | "folder" | "collection" | "environment";

export interface Target {
  kind: TargetKind;
  id: string;
  name: string;
  doc: unknown;
  place: string;
  method?: string;
  isGlobal?: boolean;
}

export interface Hit {
  id: string;
  field: Field;
  start: number;
  end: number;
  replacement: string;
}

export interface Group {
  target: Target;
  key: string;
  hits: Hit[];
}

export const targetKey = (target: Target) => `${target.kind}:${target.id}`;

const fieldsOf: Record<TargetKind, (doc: never) => Field[]> = {
  request: requestFields,
  folder: folderFields,
  collection: collectionFields,
  environment: environmentFields,
};

// The fields of every target, worked out once per gathering and reused for every find text.
export interface IndexedTarget {
  target: Target;
  key: string;
  fields: Field[];
}

export const indexTargets = (targets: Target[]): IndexedTarget[] =>
  targets.map((target) => ({ target, key: targetKey(target), fields: fieldsOf[target.kind](target.doc as never) }));

export function findHits(index: IndexedTarget[], pattern: { regex: RegExp; literal: boolean }, template: string): Group[] {
  const groups: Group[] = [];
  const regex = new RegExp(pattern.regex.source, pattern.regex.flags);
  for (const { target, key, fields } of index) {
    const hits: Hit[] = [];
    for (const field of fields) {
      let number = 0;
      regex.lastIndex = 0;
      for (let match = regex.exec(field.text); match; match = regex.exec(field.text)) {
        if (match[0] === "") {
          regex.lastIndex += 1;
          continue;
        }
        const id = `${key}|${field.path.join(".")}|${number++}`;
        hits.push({ id, field, start: match.index, end: match.index + match[0].length, replacement: replacementOf(pattern, template, match) });
      }
    }
    if (hits.length > 0) groups.push({ target, key, hits });
  }
  return groups;
}

// The group's document with the selected hits replaced, or null when no text changes.
export function replacedDocument(group: Group, selected: (hit: Hit) => boolean): { doc: unknown; count: number } | null {
  const doc = structuredClone(group.target.doc);
  const byField = new Map<Field, Hit[]>();
  for (const hit of group.hits) byField.set(hit.field, [...(byField.get(hit.field) ?? []), hit]);
  let count = 0;
  for (const [field, hits] of byField) {
    let out = "";
    let from = 0;
    for (const hit of hits) {
      const take = selected(hit);
      out += field.text.slice(from, hit.start) + (take ? hit.replacement : field.text.slice(hit.start, hit.end));
      from = hit.end;
      if (take) count++;
    }
    out += field.text.slice(from);
    if (out !== field.text) writeAt(doc, field.path, out);
  }
  return JSON.stringify(doc) === JSON.stringify(group.target.doc) ? null : { doc, count };
}
