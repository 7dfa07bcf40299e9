import { describe, expect, it } from "vitest";
import { releaseNotesEn, releaseNotesRu } from "./releaseNotes";
import { compareVersions, inlineParts, notesFor, parseReleaseNotes, selectSections } from "./whatsNew";

const shown = (version: string, from: string | null) => selectSections(parseReleaseNotes(releaseNotesEn), version, from).map((section) => section.version);

describe("release notes", () => {
  it("hold 28 sections from 0.1.0 to 0.8.1 in both languages, newest first", () => {
    for (const text of [releaseNotesEn, releaseNotesRu]) {
      const versions = parseReleaseNotes(text).map((section) => section.version);
      expect(versions).toHaveLength(28);
      expect([versions[0], versions[27]]).toEqual(["0.8.1", "0.1.0"]);
      expect([...versions].sort((a, b) => compareVersions(b, a))).toEqual(versions);
    }
  });

  const selections: [string, string | null, string[]][] = [
    ["0.8.1", "0.7.1", ["0.8.1", "0.8.0", "0.7.3", "0.7.2"]],
    ["0.8.1", null, ["0.8.1"]],
    ["0.8.1-beta.2", null, ["0.8.1"]],
    ["0.9.0", null, []],
  ];
  for (const [version, from, sections] of selections) {
    it(`shows ${sections.join(", ") || "nothing"} for ${version} from ${from}`, () => expect(shown(version, from)).toEqual(sections));
  }

  it("joins continued lines and starts new items on unindented lines", () => {
    const text = "# T\n## 1.0.0\n- first\n  goes on\nsecond\n- third\n# Other\n- outside";
    expect(parseReleaseNotes(text)).toEqual([{ version: "1.0.0", items: ["first goes on", "second", "third"] }]);
  });
});

describe("version order", () => {
  const ordered = ["0.9", "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0", "1.0.1"];
  it("orders versions and pre-releases", () => {
    for (let i = 1; i < ordered.length; i++) expect(compareVersions(ordered[i - 1], ordered[i]), `${ordered[i - 1]} < ${ordered[i]}`).toBe(-1);
    expect(compareVersions("1.0", "1.0.0")).toBe(0);
  });
});

describe("notes and items", () => {
  it("picks the language's half of two-part notes", () => {
    expect(notesFor("Faster import · Быстрее импорт", "ru")).toBe("Быстрее импорт");
    expect(notesFor("Faster import · Быстрее импорт", "en")).toBe("Faster import");
    expect(notesFor("One · two · three", "ru")).toBe("One · two · three");
  });

  it("marks bold, code, keys and links", () => {
    expect(inlineParts("**New** `pm` <kbd>Ctrl</kbd> [docs](https://x.test) end")).toEqual([
      { kind: "bold", text: "New" },
      { kind: "text", text: " " },
      { kind: "code", text: "pm" },
      { kind: "text", text: " " },
      { kind: "key", text: "Ctrl" },
      { kind: "text", text: " " },
      { kind: "text", text: "docs" },
      { kind: "text", text: " end" },
    ]);
  });
});
