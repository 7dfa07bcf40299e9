import { describe, expect, it } from "vitest";
import { buildPattern, expandReplacement, replacementOf } from "./pattern";

// Each case replaces the first match through our expansion and through String.prototype.replace.
const oracleCases: [string, string, string][] = [
  ["(a)(b)", "ab", "$2$1"],
  ["(a)", "a", "$1-$2"],
  ["(a)", "a", "$10"],
  ["(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", "abcdefghij", "$10|$11|$1"],
  ["(a)", "a", "$01|$00|$0"],
  ["(a)|(b)", "b", "[$1][$2]"],
  ["(?<host>[a-z]+)\\.org", "x example.org y", "$<host>.com"],
  ["(?<host>[a-z]+)", "abc", "$<missing>"],
  ["(a)", "a", "$<name>"],
  ["(?<x>a)|(?<y>b)", "b", "[$<x>][$<y>]"],
  ["b", "abc", "$$|$&|$`|$'"],
  ["(b)", "abc", "$"],
  ["(b)", "abc", "$$1"],
  ["(b)", "abc", "$<"],
];

describe("replacement text", () => {
  it.each(oracleCases)("/%s/ on %j with %j reads as String.prototype.replace does", (source, text, template) => {
    const regex = new RegExp(source, "u");
    const match = regex.exec(text)!;
    const ours = text.slice(0, match.index) + expandReplacement(template, match) + text.slice(match.index + match[0].length);
    // $` and $' are not ours: they read as written, so the oracle gets them escaped.
    const oracleTemplate = template.replace(/\$([`'])/g, "$$$$$1");
    expect(ours).toBe(text.replace(regex, oracleTemplate));
  });

  it("takes the replacement literally in plain mode", () => {
    const pattern = buildPattern("a.b", { matchCase: false, regex: false });
    expect(pattern?.ok).toBe(true);
    if (!pattern?.ok) return;
    expect(pattern.regex.test("axb")).toBe(false);
    const match = new RegExp(pattern.regex.source, "u").exec("a.b")!;
    expect(replacementOf(pattern, "$1$&", match)).toBe("$1$&");
  });
});

describe("find pattern", () => {
  it.each([
    ["a.b", false, false, "axb", false],
    ["a.b", true, false, "axb", true],
    ["TOKEN", false, false, "a token", true],
    ["TOKEN", false, true, "a token", false],
  ])("%j (regex %s, match case %s) in %j is found: %s", (find, regex, matchCase, text, found) => {
    const pattern = buildPattern(find, { regex, matchCase });
    expect(pattern?.ok && pattern.regex.test(text)).toBe(found);
  });

  it("reports the engine's message for an invalid expression and nothing for empty text", () => {
    expect(buildPattern("(", { regex: true, matchCase: false })).toEqual({ ok: false, error: expect.stringContaining("Invalid regular expression") });
    expect(buildPattern("", { regex: true, matchCase: false })).toBeNull();
  });
});
