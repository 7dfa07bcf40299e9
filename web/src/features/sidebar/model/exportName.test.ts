import { describe, expect, it } from "vitest";
import { collectionFileName, environmentFileName } from "./exportName";

describe("export file names", () => {
  const cases = [
    { name: "a/b:c", file: "a b c.collection.json" },
    { name: "///", file: "collection.collection.json" },
    { name: '  Acme  <Store>?  "API" ', file: "Acme Store API.collection.json" },
    { name: "tab\tand\nline", file: "tab and line.collection.json" },
  ];
  for (const c of cases) it(JSON.stringify(c.name), () => expect(collectionFileName(c.name)).toBe(c.file));

  it("names environments and the globals apart", () => {
    expect(environmentFileName("Dev|Stage", false)).toBe("Dev Stage.environment.json");
    expect(environmentFileName("Globals", true)).toBe("Globals.globals.json");
  });
});
