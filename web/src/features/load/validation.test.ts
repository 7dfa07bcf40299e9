import { describe, expect, it } from "vitest";
import { defaultLoadSettings, type LoadSettings, type RequestRules } from "./settings";
import { validateLoadSettings, validateRules } from "./validation";

const settings = (patch: Partial<LoadSettings> = {}): LoadSettings => ({ ...defaultLoadSettings(null), ...patch });

describe("problems of the settings", () => {
  it.each([
    ["the defaults", {}, 2, []],
    ["no request", {}, 0, ["Choose the requests to send."]],
    ["too many users", { users: 1001 }, 1, ["A test takes from 1 to 1000 users."]],
    ["no users", { users: 0 }, 1, ["A test takes from 1 to 1000 users."]],
    ["users not a number", { users: Number.NaN }, 1, ["A test takes from 1 to 1000 users."]],
    ["users of the rate model do not count", { model: "rate", users: 0 }, 1, []],
    ["a rate of 0", { model: "rate", rate: 0 }, 1, ["A test starts up to 50,000 iterations a second."]],
    ["a rate past the bound", { model: "rate", rate: 50_000.5 }, 1, ["A test starts up to 50,000 iterations a second."]],
    ["busy users of the rate model", { model: "rate", maxUsers: 1001 }, 1, ["A test takes from 1 to 1000 users."]],
    ["a duration past a day", { duration: 86_401 }, 1, ["A test lasts from a second to a day."]],
    ["a duration under a second", { duration: 0.5 }, 1, ["A test lasts from a second to a day."]],
    ["a pass limit of 0", { profile: "fixed", passesPerUser: 0 }, 1, ["Choose from 1 to 10,000 passes per user."]],
    ["a part of a pass", { profile: "fixed", passesPerUser: 1.5 }, 1, ["Choose from 1 to 10,000 passes per user."]],
    ["passes with another profile are not a limit", { profile: "ramp", passesPerUser: 0 }, 1, []],
    ["a pause past 10 minutes", { thinkMs: 600_001 }, 1, ["The pause after a request is up to 10 minutes."]],
    ["a negative pause", { thinkMs: -1 }, 1, ["The pause after a request is up to 10 minutes."]],
    ["an error stop of 0", { stopOnErrors: 0 }, 1, ["The share of errors that stops the test is from 1 to 100 %."]],
    ["an error stop past 100", { stopOnErrors: 101 }, 1, ["The share of errors that stops the test is from 1 to 100 %."]],
    ["never stopping", { stopOnErrors: null }, 1, []],
    [
      "every problem, in order",
      { model: "rate", rate: -1, maxUsers: 0, duration: 0, thinkMs: 1e9, stopOnErrors: 200 },
      0,
      [
        "Choose the requests to send.",
        "A test starts up to 50,000 iterations a second.",
        "A test takes from 1 to 1000 users.",
        "A test lasts from a second to a day.",
        "The pause after a request is up to 10 minutes.",
        "The share of errors that stops the test is from 1 to 100 %.",
      ],
    ],
  ] as const)("%s", (_, patch, count, problems) => {
    expect(validateLoadSettings(settings(patch as Partial<LoadSettings>), count)).toEqual(problems);
  });
});

describe("problems of a request's rules", () => {
  it.each<[string, RequestRules, string[]]>([
    ["new rules", { checks: [{ kind: "status", codes: "200" }, { kind: "time", maxMs: 1000 }, { kind: "json", path: "$.", op: "exists", value: "" }], values: [] }, []],
    ["unreadable statuses", { checks: [{ kind: "status", codes: "2xx-3xx" }], values: [] }, ["Statuses are written as 200, 2xx or 300-399: “2xx-3xx” is not."]],
    ["a time of 0", { checks: [{ kind: "time", maxMs: 0 }], values: [] }, ["The time of a check is more than 0 ms."]],
    ["a header without a name", { checks: [{ kind: "header", name: "  ", op: "exists", value: "" }], values: [] }, ["A check of a header needs its name."]],
    ["JSON without a path", { checks: [{ kind: "json", path: "", op: "exists", value: "" }], values: [] }, ["A check of JSON needs a path, like $.state."]],
    ["a body without a pattern", { checks: [{ kind: "body", pattern: "" }], values: [] }, ["A check of the body needs a regular expression."]],
    ["a body with a broken pattern", { checks: [{ kind: "body", pattern: "a(" }], values: [] }, ["“a(” is not a regular expression."]],
    ["a value without a name or path", { checks: [], values: [{ name: " ", from: "json", path: "" }] }, ["A value needs the name of its variable.", "A value needs where to take it from."]],
    ["a value name with a blank", { checks: [], values: [{ name: "my token", from: "json", path: "$.t" }] }, ["The name of a variable has letters, digits, _ . and - only: “my token” has more."]],
    ["value names with a dot and a hyphen", { checks: [], values: [{ name: "auth.token-1", from: "header", path: "X-Token" }] }, []],
    ["a body value with a broken expression", { checks: [], values: [{ name: "id", from: "body", path: "id=(\\w+" }] }, ["“id=(\\w+” is not a regular expression."]],
    ["a JSON value path is not an expression", { checks: [], values: [{ name: "id", from: "json", path: "$.items[(" }] }, []],
  ])("%s", (_, rules, problems) => {
    expect(validateRules(rules)).toEqual(problems);
  });
});
