// The response and request assertions added to chai's expect.
import * as chai from "chai";
import { ScriptRequest } from "./request";
import { ScriptResponseObject } from "./response";
import type { SchemaCheck } from "./schema";

interface Assertion {
  _obj: unknown;
  assert(ok: boolean, message: string, negatedMessage: string, expected?: unknown, actual?: unknown): void;
}
type Body = (this: Assertion, ...args: never[]) => void;
interface AssertionClass {
  addProperty(name: string, body: (this: Assertion) => void): void;
  addMethod(name: string, body: Body): void;
  addChainableMethod(name: string, body: Body, chain: (this: Assertion) => void): void;
  overwriteProperty(name: string, wrap: (original: (this: Assertion) => void) => (this: Assertion) => void): void;
}
type Utils = Chai.ChaiUtils;

// Runs a kind assertion (postmanResponse...) on a value.
function expectKind(value: unknown, kind: string): void {
  void (chai.expect(value).to.be as unknown as Record<string, unknown>)[kind];
}

const classes: [string, number, number, string][] = [
  ["info", 100, 199, "1XX"],
  ["success", 200, 299, "2XX"],
  ["redirection", 300, 399, "3XX"],
  ["clientError", 400, 499, "4XX"],
  ["serverError", 500, 599, "5XX"],
  ["error", 400, 599, "4XX or 5XX"],
];

const exactCodes: [string, number][] = [
  ["accepted", 202],
  ["withoutContent", 204],
  ["badRequest", 400],
  ["unauthorized", 401],
  ["unauthorised", 401],
  ["forbidden", 403],
  ["notFound", 404],
  ["notAcceptable", 406],
  ["rateLimited", 429],
];

function negated(message: string): string {
  return message.replace(/ to (have|be|equal|match|satisfy) /, " to not $1 ");
}

function subject(assertion: Assertion): unknown {
  return assertion._obj;
}

function response(assertion: Assertion): ScriptResponseObject {
  const object = subject(assertion);
  expectKind(object, "postmanResponse");
  return object as ScriptResponseObject;
}

function check(assertion: Assertion, ok: boolean, message: string, expected?: unknown, actual?: unknown): void {
  assertion.assert(ok, message, negated(message), expected, actual);
}

function parsedJson(object: ScriptResponseObject): { ok: true; value: unknown } | { ok: false; error: string } {
  try {
    return { ok: true, value: object.json() };
  } catch (error) {
    return { ok: false, error: error instanceof Error ? error.message : String(error) };
  }
}

// "a.b[0].c" or "a[key]" into steps.
function pathSteps(path: string): string[] {
  const steps: string[] = [];
  for (const part of path.split(".")) {
    const match = /^([^[\]]*)((?:\[[^\]]*\])*)$/.exec(part);
    if (!match) {
      steps.push(part);
      continue;
    }
    if (match[1]) steps.push(match[1]);
    for (const index of match[2].matchAll(/\[([^\]]*)\]/g)) steps.push(index[1]);
  }
  return steps;
}

function atPath(value: unknown, path: string): { found: boolean; value?: unknown } {
  let current = value;
  for (const step of pathSteps(path)) {
    if (current === null || typeof current !== "object" || !(step in (current as object))) return { found: false };
    current = (current as Record<string, unknown>)[step];
  }
  return { found: true, value: current };
}

function addKinds(Assertion: AssertionClass): void {
  const kinds: [string, (value: unknown) => boolean, string][] = [
    ["postmanResponse", (value) => value instanceof ScriptResponseObject, "response"],
    ["postmanRequest", (value) => value instanceof ScriptRequest, "request"],
    ["postmanRequestOrResponse", (value) => value instanceof ScriptResponseObject || value instanceof ScriptRequest, "request or response"],
  ];
  for (const [name, test, label] of kinds) {
    Assertion.addProperty(name, function (this: Assertion) {
      this.assert(test(subject(this)), `expecting a postman ${label} object but got #{this}`, `not expecting a postman ${label} object`);
    });
  }
}

function addStatus(Assertion: AssertionClass): void {
  const byCode = function (this: Assertion, code: unknown) {
    const object = response(this);
    check(this, object.code === code, "expected response to have status code #{exp} but got #{act}", code, object.code);
  };
  const byReason = function (this: Assertion, reason: unknown) {
    const object = response(this);
    check(this, object.status === reason, "expected response to have status reason #{exp} but got #{act}", reason, object.status);
  };
  Assertion.addMethod("status", function (this: Assertion, expected: unknown) {
    (typeof expected === "string" ? byReason : byCode).call(this, expected);
  });
  Assertion.addMethod("statusCode", byCode);
  Assertion.addMethod("statusReason", byReason);
  Assertion.addMethod("statusCodeClass", function (this: Assertion, expected: number) {
    const object = response(this);
    const actual = Math.floor(object.code / 100);
    check(this, actual === expected, "expected response code to be #{exp}XX but found #{act}", expected, object.code);
  });
  for (const [name, low, high, label] of classes) {
    Assertion.addProperty(name, function (this: Assertion) {
      const object = response(this);
      check(this, object.code >= low && object.code <= high, `expected response code to be ${label} but found #{act}`, label, object.code);
    });
  }
  for (const [name, code] of exactCodes) {
    Assertion.addProperty(name, function (this: Assertion) {
      const object = response(this);
      check(this, object.code === code, "expected response code to be #{exp} but found #{act}", code, object.code);
    });
  }
  Assertion.overwriteProperty("ok", (original: (this: Assertion) => void) =>
    function (this: Assertion) {
      const object = subject(this);
      if (!(object instanceof ScriptResponseObject)) return original.call(this);
      check(this, object.code === 200, "expected response code to be 200 but found #{act}", 200, object.code);
    },
  );
}

function addHeader(Assertion: AssertionClass): void {
  Assertion.addMethod("header", function (this: Assertion, name: string, value?: unknown) {
    const object = subject(this);
    expectKind(object, "postmanRequestOrResponse");
    const kind = object instanceof ScriptResponseObject ? "response" : "request";
    const headers = (object as ScriptResponseObject | ScriptRequest).headers;
    if (arguments.length < 2) {
      check(this, headers.has(name), `expected ${kind} to have header with key '${name}'`);
      return;
    }
    const actual = headers.get(name);
    check(this, actual === value, `expected '${name}' ${kind} header to be #{exp} but got #{act}`, value, actual);
  });
}

function addBody(Assertion: AssertionClass, utils: Utils): void {
  const withContent = function (this: Assertion) {
    const object = response(this);
    check(this, object.text().length > 0, "expected response to have content in body");
  };
  Assertion.addProperty("withBody", withContent);
  Assertion.addMethod("body", function (this: Assertion, expected?: unknown) {
    const object = response(this);
    const text = object.text();
    if (arguments.length === 0) return withContent.call(this);
    if (expected instanceof RegExp) {
      check(this, expected.test(text), "expected response body text to match #{exp}", expected, text);
    } else if (typeof expected === "string") {
      check(this, text === expected, "expected response body to equal #{exp} but got #{act}", expected, text);
    } else {
      const parsed = parsedJson(object);
      const actual = parsed.ok ? parsed.value : undefined;
      check(this, parsed.ok && utils.eql(actual, expected), "expected response body json to equal #{exp} but got #{act}", expected, actual);
    }
  });
  Assertion.addProperty("json", function (this: Assertion) {
    const parsed = parsedJson(response(this));
    check(this, parsed.ok, `expected response body to be a valid json but got error ${parsed.ok ? "" : parsed.error}`);
  });
  Assertion.addMethod("jsonBody", function (this: Assertion, ...args: unknown[]) {
    const parsed = parsedJson(response(this));
    check(this, parsed.ok, `expected response body to be a valid json but got error ${parsed.ok ? "" : parsed.error}`);
    if (!parsed.ok || args.length === 0) return;
    const [first, second] = args;
    if (typeof first !== "string") {
      check(this, utils.eql(parsed.value, first), "expected response body json to equal #{exp} but got #{act}", first, parsed.value);
      return;
    }
    const found = atPath(parsed.value, first);
    if (args.length === 1) {
      check(this, found.found, `expected response body json to have path '${first}'`);
      return;
    }
    check(this, found.found && utils.eql(found.value, second), `expected response body json at '${first}' to be #{exp} but got #{act}`, second, found.value);
  });
}

function addMeasures(Assertion: AssertionClass, utils: Utils): void {
  const measures: [string, (object: ScriptResponseObject) => number, string][] = [
    ["responseTime", (object) => object.responseTime, "response time"],
    ["responseSize", (object) => object.size().total, "response size"],
  ];
  for (const [name, read, label] of measures) {
    Assertion.addChainableMethod(
      name,
      function (this: Assertion, expected?: unknown) {
        const actual = read(response(this));
        if (arguments.length) check(this, actual === expected, `expected ${label} to be #{exp} but got #{act}`, expected, actual);
      },
      function (this: Assertion) {
        utils.flag(this as never, "object", read(response(this)));
      },
    );
  }
}

function addSchema(Assertion: AssertionClass, schemaCheck: () => SchemaCheck | null): void {
  Assertion.addMethod("jsonSchema", function (this: Assertion, schema: unknown, options?: Record<string, unknown>) {
    const validate = schemaCheck();
    if (!validate) throw new Error("jsonSchema: the schema validator is not loaded");
    if (schema === null || typeof schema !== "object") throw new Error("expected a JSON schema object");
    const object = subject(this);
    const data = object instanceof ScriptResponseObject ? object.json() : object;
    const errors = validate(schema as Record<string, unknown>, data, options ?? {});
    check(this, errors === null, "expected data to satisfy schema but found following errors: \n" + (errors ?? ""));
  });
}

// Installs the assertions once per worker; the schema check is set when loaded.
export function installAssertions(schemaCheck: () => SchemaCheck | null): typeof chai.expect {
  chai.use((chaiExports, utils) => {
    const Assertion = chaiExports.Assertion as unknown as AssertionClass;
    addKinds(Assertion);
    addStatus(Assertion);
    addHeader(Assertion);
    addBody(Assertion, utils);
    addMeasures(Assertion, utils);
    addSchema(Assertion, schemaCheck);
  });
  return chai.expect;
}

export function assertable<T extends object>(object: T): T {
  Object.defineProperty(object, "to", { get: () => chai.expect(object).to, enumerable: false, configurable: true });
  return object;
}
