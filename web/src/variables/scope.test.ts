import { describe, expect, it } from "vitest";
import type { Variable } from "../core/contract";
import { buildScope, rowValueText } from "./build";
import { dynamicVariables } from "./dynamic";
import { cutNames, emptyNames, maxGrowth, undefinedNames, VariableScope } from "./scope";

const vars = (entries: Record<string, string>, extra: Partial<Variable> = {}): Variable[] =>
  Object.entries(entries).map(([key, value]) => ({ key, value, enabled: true, ...extra }));

const environment = (entries: Record<string, string>) => ({ id: "env1", name: "Dev", isGlobal: false, variables: vars(entries) });
const collection = (entries: Record<string, string>) => ({ id: "col1", name: "Shop", variables: vars(entries) });
const globals = (entries: Record<string, string>) => ({ variables: vars(entries) });

describe("the layers of a scope", () => {
  const scope = buildScope({
    local: { name: "local" },
    mock: { base: "http://localhost:4010" },
    environment: environment({ name: "env", base: "https://dev", onlyEnv: "e" }),
    collection: collection({ name: "collection", onlyCollection: "c", api: "not the vault" }),
    globals: globals({ name: "global", onlyGlobal: "g" }),
    vault: new Map([["api", "s3cr3t-value"], ["name", "vault"]]),
  });

  it.each([
    ["name", "local", "local"],
    ["base", "http://localhost:4010", "mock"],
    ["onlyEnv", "e", "environment"],
    ["onlyCollection", "c", "collection"],
    ["onlyGlobal", "g", "global"],
    ["vault:api", "s3cr3t-value", "vault"],
    ["api", "not the vault", "collection"],
  ])("finds %s in the highest layer that has it", (name, value, source) => {
    expect(scope.get(name)).toMatchObject({ value, source });
  });

  it("lists every definition of a name in layer order", () => {
    expect(scope.definitions("name").map((entry) => entry.source)).toEqual(["local", "environment", "collection", "global"]);
  });

  it("marks vault entries secret and reaches them only under vault:", () => {
    expect(scope.get("vault:api")?.secret).toBe(true);
    expect(buildScope({ vault: { api: "x" } }).get("api")).toBeUndefined();
  });

  it("lists every name once, dynamic variables left out", () => {
    const names = scope.all().map((entry) => entry.name);
    expect(names).toEqual(["name", "base", "onlyEnv", "onlyCollection", "api", "onlyGlobal", "vault:api", "vault:name"]);
  });

  it("leaves out empty maps and a chosen global environment", () => {
    const built = buildScope({ local: {}, environment: { id: "g", name: "Globals", isGlobal: true, variables: vars({ a: "1" }) }, vault: new Map() });
    expect(built.layers).toEqual([]);
  });

  it("skips disabled entries and empty keys; the later of two equal keys counts", () => {
    const layer = [
      { key: "a", value: "first", enabled: true },
      { key: "a", value: "second", enabled: true },
      { key: "b", value: "off", enabled: false },
      { key: "", value: "nameless", enabled: true },
    ];
    const built = new VariableScope([{ source: "environment", name: "Dev", variables: layer }]);
    expect(built.get("a")?.value).toBe("second");
    expect(built.has("b")).toBe(false);
    expect(built.has("")).toBe(false);
  });

  it("never finds a user variable whose key starts with $", () => {
    const built = buildScope({ environment: environment({ $mine: "x" }) });
    expect(built.has("$mine")).toBe(false);
    expect(built.resolve("{{$mine}}")).toBe("{{$mine}}");
  });
});

describe("resolution", () => {
  const scope = buildScope({
    environment: environment({ a: "{{b}}", b: "x", self: "{{self}}", grow: "y{{grow}}", host: "api.test", empty: "" }),
  });

  it.each([
    ["", ""],
    ["no references", "no references"],
    ["{{a}}", "x"],
    ["{{self}}", "{{self}}"],
    ["{{grow}}", `${"y".repeat(20)}{{grow}}`],
    ["https://{{host}}/{{missing}}", "https://api.test/{{missing}}"],
    ["{{ host }}", "{{ host }}"],
    ["{{{host}}}", "{api.test}"],
    ["[{{empty}}]", "[]"],
  ])("resolves %j to %j", (text, expected) => {
    expect(scope.resolve(text)).toBe(expected);
  });

  it("nests to a depth of 20 and no further", () => {
    const chain = Object.fromEntries(Array.from({ length: 21 }, (_, index) => [`v${index}`, index === 20 ? "end" : `{{v${index + 1}}}`]));
    const deep = buildScope({ environment: environment(chain) });
    expect(deep.resolve("{{v1}}")).toBe("end");
    expect(deep.resolve("{{v0}}")).toBe("{{v20}}");
  });

  it("keeps a reference the skip test refuses", () => {
    const withVault = buildScope({ environment: environment({ user: "ann" }), vault: { key: "hidden" } });
    expect(withVault.resolve("{{user}}:{{vault:key}}", (variable) => variable.secret)).toBe("ann:{{vault:key}}");
  });

  it("stops a value that refers to itself twice before it fills memory, and reports the cut", () => {
    const doubling = buildScope({ environment: environment({ twice: "ab{{twice}}{{twice}}" }) });
    const result = doubling.resolveReporting("{{twice}}");
    expect(result.text.length).toBeLessThanOrEqual("{{twice}}".length + maxGrowth);
    expect(result.cut).toEqual(["twice"]);
    expect(cutNames("{{twice}}", doubling)).toEqual(["twice"]);
    expect(cutNames("{{a}}", scope)).toEqual([]);
  });

  it("gives every dynamic reference its own value", () => {
    const [first, second] = scope.resolve("{{$guid}} {{$guid}}").split(" ");
    expect(first).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(second).not.toBe(first);
    expect(scope.resolve("{{ $guid }}")).toBe("{{ $guid }}");
    expect(scope.has(" $guid ")).toBe(false);
  });
});

describe("dynamic variables", () => {
  const shapes: Record<string, RegExp> = {
    $guid: /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/,
    $randomUUID: /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/,
    $timestamp: /^\d{10}$/,
    $isoTimestamp: /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/,
    $randomInt: /^(\d|[1-9]\d{1,2}|1000)$/,
    $randomBoolean: /^(true|false)$/,
    $randomAlphaNumeric: /^[a-z0-9]$/,
    $randomHexColor: /^#[0-9a-f]{6}$/,
    $randomEmail: /^user\d{1,5}@example\.com$/,
  };

  it("has exactly the nine names", () => {
    expect(dynamicVariables.map((variable) => variable.name).sort()).toEqual(Object.keys(shapes).sort());
  });

  it.each(Object.entries(shapes))("%s has its shape on every use", (name, shape) => {
    const variable = dynamicVariables.find((entry) => entry.name === name)!;
    for (let use = 0; use < 200; use += 1) expect(variable.generate()).toMatch(shape);
  });

  it("answers a dynamic lookup with its description and no value", () => {
    expect(buildScope({}).get("$timestamp")).toMatchObject({ value: "", source: "dynamic", sourceName: "Dynamic", secret: false, description: "Current Unix time in seconds" });
    expect(buildScope({}).preview("$timestamp")).toBe("Current Unix time in seconds");
  });

  it("takes the Unix time in whole seconds", () => {
    const before = Math.floor(Date.now() / 1000);
    const value = Number(buildScope({}).resolve("{{$timestamp}}"));
    expect(value).toBeGreaterThanOrEqual(before);
    expect(value).toBeLessThanOrEqual(before + 1);
  });
});

describe("empty causes", () => {
  const scope = buildScope({
    environment: environment({ token: "", alias: "{{token}}", far: " {{alias}} ", loopA: "{{loopB}}", loopB: "{{loopA}}", blank: "" }),
    collection: collection({ token: "from-collection" }),
  });

  it("explains an empty value that hides a lower one", () => {
    const cause = scope.emptyCause("token");
    expect(cause?.name).toBe("token");
    expect(cause?.empty).toMatchObject({ source: "environment", value: "" });
    expect(cause?.hidden).toMatchObject({ source: "collection", value: "from-collection" });
  });

  it.each([
    ["alias", "token"],
    ["far", "token"],
  ])("follows whole references from %s to %s", (name, cause) => {
    expect(scope.emptyCause(name)?.name).toBe(cause);
  });

  it.each(["blank", "loopA", "missing"])("answers nothing for %s", (name) => {
    expect(scope.emptyCause(name)).toBeUndefined();
  });

  it("reports the last name of each empty chain once", () => {
    expect(emptyNames("{{far}}{{alias}}{{token}}{{blank}}{{missing}}", scope)).toEqual(["token", "blank"]);
  });

  it("lists the undefined names once", () => {
    expect(undefinedNames(["token", "nope", "nope", "$guid", "$nope"], scope)).toEqual(["nope", "$nope"]);
  });
});

describe("data-row values", () => {
  it.each([
    ["text", "text"],
    [undefined, ""],
    [{ a: 1 }, '{"a":1}'],
    [[1, 2], "[1,2]"],
    [42, "42"],
    [true, "true"],
  ])("turns %j into %j", (value, text) => {
    expect(rowValueText(value)).toBe(text);
  });
});
