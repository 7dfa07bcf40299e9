// Older-style filters "?(...)" and selectors checked against the answers most
// JSONPath implementations agree on (vendored in suites/consensus.json).
import { describe, expect, it } from "vitest";
import { parseJson } from "../../json/parse";
import { compactJson } from "../../json/print";
import { evaluate } from "./evaluate";
import { parsePath } from "./parse";
import data from "./suites/consensus.json";

interface Query {
  id: string;
  selector: string;
  document: unknown;
  consensus: unknown[];
  ordered?: boolean;
}

const canonical = (value: unknown) => JSON.stringify(value);

describe("the consensus of JSONPath implementations", () => {
  it.each((data.queries as Query[]).map((query) => [query.id, query] as const))("%s", (_id, query) => {
    const matches = evaluate(parsePath(query.selector), parseJson(JSON.stringify(query.document)));
    const got = matches.map((node) => canonical(JSON.parse(compactJson(node))));
    const expected = query.consensus.map(canonical);
    if (query.ordered === false) expect([...got].sort()).toEqual([...expected].sort());
    else expect(got).toEqual(expected);
  });
});
