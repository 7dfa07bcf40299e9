// The JSON Schema Test Suite through the check's own validator configuration.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { answerCheck } from "./answer";
import { Validators } from "./validator";

interface Group {
  description: string;
  schema: Record<string, unknown> | boolean;
  tests: { description: string; data: unknown; valid: boolean }[];
}

const here = join(import.meta.dirname, "suites");

// Where the validator departs from the suite, by case. Draft 7: a "$ref" does not
// override the keywords beside it (ajv 8 applies them too). 2020-12: an "items" array,
// which that draft no longer allows, is refused as an invalid schema.
const departures: Record<string, string[]> = {
  "draft7/ref.json": ["ref overrides any sibling keywords / ref valid, maxItems ignored"],
  "draft2020-12/prefixItems.json": ["prefixItems should properly handle null data / null properties allowed"],
};

function cases(draft: string) {
  return readdirSync(join(here, draft))
    .filter((name) => name.endsWith(".json"))
    .map((name) => ({ name, groups: JSON.parse(readFileSync(join(here, draft, name), "utf8")) as Group[] }));
}

describe.each([
  { draft: "draft7", modern: false },
  { draft: "draft2020-12", modern: true },
])("the $draft cases", ({ draft, modern }) => {
  const validators = new Validators();
  it.each(cases(draft))("$name", ({ name, groups }) => {
    const wrong: string[] = [];
    groups.forEach((group, index) => {
      for (const test of group.tests) {
        const answer = answerCheck({ id: 1, key: `${name}#${index}`, document: group.schema as Record<string, unknown>, modern, text: JSON.stringify(test.data) }, validators);
        const valid = "errors" in answer ? answer.errors.length === 0 : answer;
        if (valid !== test.valid) wrong.push(`${group.description} / ${test.description}`);
      }
    });
    expect(wrong).toEqual(departures[`${draft}/${name}`] ?? []);
  });
});
