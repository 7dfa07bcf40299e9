import { describe, expect, it } from "vitest";
import { forbiddenInDomain, loadIdnaTables, parserConversion } from "./idna";

// Until the tables have loaded, the URL parser stands in: both give the same host.
describe("a host's IDNA form before and after the tables load", () => {
  it.each([
    "bücher.de",
    "faß.ExAmPlE",
    "Ｇｏ.com",
    "www.foo。bar.com",
    "你好你好",
    "GOO\u200b\u2060\ufeffgoo.com",
    "пример.испытание",
    "ÄPI.example",
    "xn--bcher-kva.de",
    "a\u00a0b.test",
    "bü%41.de",
    "ex\u00adample.com",
  ])("%s", async (host) => {
    const tables = await loadIdnaTables();
    const converted = tables(host);
    expect(parserConversion(host)).toBe(converted === null || forbiddenInDomain.test(converted) ? null : converted);
  });
});
