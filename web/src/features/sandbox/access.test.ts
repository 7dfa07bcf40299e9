import { describe, expect, it } from "vitest";
import { parseDomains } from "./access";

describe("the cookie domains a collection's scripts may use", () => {
  it.each([
    ["api.example.com, .Example.org\nexample.org", ["api.example.com", "example.org"]],
    ["  ", []],
  ])("%j reads as %j", (text, domains) => expect(parseDomains(text)).toEqual(domains));
});
