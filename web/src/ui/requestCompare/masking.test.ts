import { describe, expect, it } from "vitest";
import { maskedUrl, maskLine } from "./masking";

describe("masking what a comparison shows", () => {
  it.each([
    ['  "password": "x",', '  "password": "••••",'],
    ['  "name": "x",', '  "name": "x",'],
    ["api_key=abc", "api_key=••••"],
    ["q=1", "q=1"],
  ])("masks %s", (line, masked) => expect(maskLine(line)).toBe(masked));

  it("masks secret query values in a shown URL", () => {
    expect(maskedUrl("https://a.test/x?api_key=1&q=2&access%5Ftoken=3")).toBe("https://a.test/x?api_key=••••&q=2&access%5Ftoken=••••");
  });
});
