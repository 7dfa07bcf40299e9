// A file name offered for an export, made from what the user named the thing.

export function exportBaseName(name: string): string {
  const base = name
    .replace(/[\\/:*?"<>|]+/g, " ")
    .replace(/\s+/g, " ")
    .trim();
  return base === "" ? "collection" : base;
}

export const collectionFileName = (name: string) => `${exportBaseName(name)}.collection.json`;

export const environmentFileName = (name: string, isGlobal: boolean) =>
  `${exportBaseName(name)}.${isGlobal ? "globals" : "environment"}.json`;
