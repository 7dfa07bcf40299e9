import { describe, expect, it } from "vitest";
import { checksAsSent, valuesAsSent } from "./checks";
import { buildLoadPlan, type LoadRequest } from "./plan";
import { loadHosts, restoreBraces, scenarioSpecs, transactionSpecs } from "./preparation";
import { defaultLoadSettings, type LoadSettings } from "./settings";
import { loadShape, passLimit, peakUsers } from "./shape";
import { parseStatusCodes } from "./statusCodes";

const settings = (patch: Partial<LoadSettings> = {}): LoadSettings => ({ ...defaultLoadSettings(null), ...patch });

describe("the load shape", () => {
  it.each([
    ["ramp, 10 users, 60 s, ramp 15 s", { profile: "ramp", users: 10, duration: 60, ramp: 15 }, [[0, 0], [15000, 10], [60000, 10]]],
    ["fixed, 7.4 users rounded", { profile: "fixed", users: 7.4, duration: 30 }, [[0, 7], [30000, 7]]],
    ["spike, 100 users, 60 s, spike 10 s", { profile: "spike", users: 100, duration: 60, ramp: 10 }, [[0, 10], [25000, 10], [25000, 100], [35000, 100], [35000, 10], [60000, 10]]],
    ["spike of 4 users keeps 1 at the base", { profile: "spike", users: 4, duration: 60, ramp: 10 }, [[0, 1], [25000, 1], [25000, 4], [35000, 4], [35000, 1], [60000, 1]]],
    ["steps, 10 users, 100 s, 4 steps", { profile: "steps", users: 10, duration: 100, steps: 4 }, [[0, 3], [25000, 3], [25000, 5], [50000, 5], [50000, 8], [75000, 8], [75000, 10], [100000, 10]]],
    ["peak with a ramp past half the test", { profile: "peak", users: 10, duration: 60, ramp: 40 }, [[0, 0], [30000, 10], [30000, 10], [60000, 0]]],
    ["peak, ramp 10 s", { profile: "peak", users: 10, duration: 60, ramp: 10 }, [[0, 0], [10000, 10], [50000, 10], [60000, 0]]],
    ["ramp held within the duration", { profile: "ramp", users: 5, duration: 10, ramp: 99 }, [[0, 0], [10000, 5], [10000, 5]]],
    ["a rate spike keeps its fraction", { model: "rate", profile: "spike", rate: 5, duration: 20, ramp: 0 }, [[0, 0.5], [10000, 0.5], [10000, 5], [10000, 5], [10000, 0.5], [20000, 0.5]]],
    ["steps held to 2 at least", { profile: "steps", users: 10, duration: 10, steps: 1 }, [[0, 5], [5000, 5], [5000, 10], [10000, 10]]],
  ] as const)("%s", (_, patch, points) => {
    expect(loadShape(settings(patch as Partial<LoadSettings>))).toEqual(points);
  });

  it.each([
    ["users: the highest level", { profile: "spike", users: 40 }, 40],
    ["rate: the busy users at most, rounded", { model: "rate", maxUsers: 12.6 }, 13],
  ] as const)("peak users, %s", (_, patch, peak) => {
    expect(peakUsers(settings(patch as Partial<LoadSettings>))).toBe(peak);
  });

  it.each([
    ["no limit by default", {}, null],
    ["fixed users with passes", { profile: "fixed", passesPerUser: 3 }, 3],
    ["fixed users, the older once per user", { profile: "fixed", oncePerUser: true }, 1],
    ["passes win over once per user", { profile: "fixed", oncePerUser: true, passesPerUser: null }, null],
    ["passes only with the fixed profile", { profile: "ramp", passesPerUser: 3 }, null],
    ["passes only with the users model", { model: "rate", profile: "fixed", passesPerUser: 3 }, null],
  ] as const)("pass limit: %s", (_, patch, limit) => {
    expect(passLimit(settings(patch as Partial<LoadSettings>))).toBe(limit);
  });
});

describe("status codes", () => {
  it.each([
    ["2xx, 404", [[200, 299], [404, 404]]],
    ["200", [[200, 200]]],
    ["3XX 500-504", [[300, 399], [500, 504]]],
    ["600", [[600, 600]]],
    ["6xx", null],
    ["2xx-3xx", null],
    ["404-400", null],
    [" , ", null],
    ["20", null],
    ["2xx;404", null],
  ] as const)("%j", (codes, ranges) => {
    expect(parseStatusCodes(codes)).toEqual(ranges);
  });
});

describe("checks and values as sent", () => {
  it("drops what cannot be checked and trims names", () => {
    const rules = {
      checks: [
        { kind: "status", codes: "2xx, 404" },
        { kind: "status", codes: "6xx" },
        { kind: "time", maxMs: 0 },
        { kind: "time", maxMs: 250 },
        { kind: "header", name: "  ", op: "exists", value: "" },
        { kind: "header", name: " X-Id ", op: "equals", value: "7" },
        { kind: "json", path: " $.state ", op: "contains", value: "ok" },
        { kind: "body", pattern: "" },
        { kind: "body", pattern: "id=\\d+" },
      ],
      values: [
        { name: " token ", from: "json", path: "$.token" },
        { name: " ", from: "header", path: "X-Id" },
      ],
    } as const;
    expect(checksAsSent(structuredClone(rules) as never)).toEqual([
      { kind: "status", ranges: [[200, 299], [404, 404]] },
      { kind: "time", maxMs: 250 },
      { kind: "header", name: "X-Id", op: "equals", value: "7" },
      { kind: "json", path: "$.state", op: "contains", value: "ok" },
      { kind: "body", pattern: "id=\\d+" },
    ]);
    expect(valuesAsSent(structuredClone(rules) as never)).toEqual([{ name: "token", from: "json", path: "$.token" }]);
    expect(checksAsSent(undefined)).toEqual([]);
  });
});

const request = (name: string, url: string): LoadRequest => ({
  name,
  method: "GET",
  url,
  headers: [],
  body: { kind: "none" },
  options: { followRedirects: true, maxRedirects: 10, verifyTls: true, timeoutMs: 30000, httpVersion: "auto", cookies: true },
  basic: null,
  checks: [],
  extract: [],
});

describe("building the plan", () => {
  const target = { collectionId: "c1", folderId: null };
  const parts = { groups: [{ name: "Sign-in", first: 0, last: 1 }], scenarios: [], meta: { label: "m" }, target };
  const requests = [request("a", "http://127.0.0.1:1/a"), request("b", "http://127.0.0.1:1/b")];

  it("fills every field from the settings", () => {
    const data = { file: { name: "d.csv", columns: ["user", "n"], rows: [{ user: "ann", n: 2 }, { n: null, extra: "x" }, { user: { id: 1 } }] }, mode: "queue", atEnd: "stop" } as const;
    const plan = buildLoadPlan("run-1", settings({ profile: "fixed", users: 3, passesPerUser: 2, thinkMs: 99.6, pacingMs: -5, maxUsers: 7.7, stopOnErrors: 25, data: structuredClone(data) as never }), requests, false, [["token", "t0"]], parts);
    expect(plan).toEqual({
      id: "run-1",
      requests,
      model: "users",
      points: [[0, 3], [60000, 3]],
      maxUsers: 8,
      thinkMs: 100,
      pacingMs: 0,
      passesPerUser: 2,
      newConnection: false,
      stopOnErrors: 0.25,
      data: { columns: ["user", "n"], rows: [["ann", "2"], ["", ""], ['{"id":1}', ""]], mode: "queue", atEnd: "stop" },
      cookies: false,
      variables: [["token", "t0"]],
      apdexMs: null,
      groups: parts.groups,
      scenarios: [],
      meta: { label: "m" },
      target,
    });
  });

  it.each([
    ["users model keeps its pacing", { pacingMs: 1200.4 }, { pacingMs: 1200 }],
    ["rate model paces nothing", { model: "rate", pacingMs: 1200 }, { pacingMs: 0 }],
    ["never stopping on errors", { stopOnErrors: null }, { stopOnErrors: null }],
    ["Apdex T only with an Apdex condition", { apdexMs: 300 }, { apdexMs: null }],
    ["Apdex T with an Apdex condition", { apdexMs: 300, thresholds: [{ metric: "apdex", request: null, value: 0.9 }] }, { apdexMs: 300 }],
    ["no Apdex T of 0", { apdexMs: 0, thresholds: [{ metric: "apdex", request: null, value: 0.9 }] }, { apdexMs: null }],
  ] as const)("%s", (_, patch, expected) => {
    expect(buildLoadPlan("r", settings(structuredClone(patch) as Partial<LoadSettings>), requests, true, [], parts)).toMatchObject(expected);
  });
});

describe("preparing", () => {
  const ids = ["sign-in", "list", "buy", "out"];

  it("turns transactions into positions, with the problems of the others", () => {
    const result = transactionSpecs(
      [
        { name: " Checkout ", first: "list", last: "buy" },
        { name: " ", first: "list", last: "buy" },
        { name: "Gone", first: "deleted", last: "buy" },
        { name: "Backwards", first: "out", last: "list" },
      ],
      ids,
    );
    expect(result.specs).toEqual([{ name: "Checkout", first: 1, last: 2 }]);
    expect(result.problems).toEqual([
      "A transaction needs a name.",
      "The transaction “Gone” starts or ends with a request that is not in the test.",
      "The transaction “Backwards” ends before it starts.",
    ]);
  });

  it("gives scenarios the positions of their folder's requests at any depth", () => {
    const tree: Record<string, string[]> = { shop: ["buy", "out"], empty: [] };
    const folders = { nameOf: (id: string) => ({ shop: "Shop", empty: "Empty" })[id] ?? null, holds: (folder: string, id: string) => (tree[folder] ?? []).includes(id) };
    const result = scenarioSpecs(
      [
        { folderId: "shop", share: 20 },
        { folderId: null, share: 80 },
        { folderId: "empty", share: 5 },
        { folderId: "gone", share: 0 },
      ],
      ids,
      folders,
    );
    expect(result.specs).toEqual([
      { name: "Shop", share: 20, requests: [2, 3] },
      { name: "All requests", share: 80, requests: [0, 1, 2, 3] },
    ]);
    expect(result.problems).toEqual(["The scenario “Empty” has none of the requests of the test.", "The share of the scenario “?” must be more than 0."]);
  });

  it("counts hosts, most first, then by name", () => {
    expect(loadHosts(["https://b.test/x", "http://user:pw@a.test:8080?q", "https://b.test#f", "{{base}}/x", "http://a.test:8080/y", "http://c.test"])).toEqual([
      { host: "a.test:8080", count: 2 },
      { host: "b.test", count: 2 },
      { host: "c.test", count: 1 },
    ]);
  });

  it.each([
    ["http://h/%7B%7Buser%7D%7D/x", "http://h/{{user}}/x"],
    ["http://h/?q=%7b%7b%24randomInt%7d%7d", "http://h/?q={{$randomInt}}"],
    ["http://h/%7B%7B%E0%A4%7D%7D", "http://h/{{%E0%A4}}"],
    ["http://h/%7Bone%7D", "http://h/%7Bone%7D"],
  ])("restores kept names in %s", (url, restored) => {
    expect(restoreBraces(url)).toBe(restored);
  });
});
