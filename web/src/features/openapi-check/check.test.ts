import { describe, expect, it, vi } from "vitest";
import type { ResponseMeta } from "../../core/contract";
import { answerCheck } from "./answer";
import { checkResponse, mediaTypeFor, responseKey } from "./check";
import { CheckClient, type SchemaWorker } from "./client";
import { errorLine, pointerPath } from "./messages";
import type { CheckRequest, FoundOperation, Schema } from "./types";
import { Validators } from "./validator";

const validators = new Validators();
const inPlace = async (request: Omit<CheckRequest, "id">) => answerCheck({ id: 1, ...request }, validators);

const meta = (status: number, contentType = "application/json") => ({ status, contentType }) as ResponseMeta;

function found(responses: Record<string, Record<string, Schema>>, openapi = "3.0.3", schemas: Record<string, Schema> = {}): FoundOperation {
  return { collectionId: `c-${Math.random()}`, op: { method: "get", path: "/pets/{petId}", responses }, schemas: { openapi, components: { schemas }, operations: [] } };
}

const check = (operation: FoundOperation, status: number, body: string, contentType?: string) =>
  checkResponse(operation, meta(status, contentType), body, { generation: 1, validate: inPlace });

describe("choosing the response and its media type", () => {
  it.each([
    [["200", "default"], 404, "default"],
    [["200", "2xx"], 201, "2xx"],
    [["200", "2XX"], 200, "200"],
    [["200"], 500, null],
  ])("%j for %i is %s", (keys, status, key) => expect(responseKey(Object.fromEntries(keys.map((k) => [k, {}])), status)).toBe(key));

  it.each([
    [["application/json"], "application/json; charset=utf-8", "application/json"],
    [["text/*", "application/json"], "text/plain", "text/*"],
    [["application/xml", "*/*"], "text/csv", "*/*"],
    [["application/problem+json"], "application/json", "application/problem+json"],
    [["application/xml", "application/json"], "", "application/xml"],
    [["application/xml"], "text/html", null],
  ])("%j for %s is %s", (types, contentType, chosen) => expect(mediaTypeFor(types, contentType)).toBe(chosen));
});

describe("checking a body", () => {
  const pet: Schema = { type: "object", required: ["id"], properties: { id: { type: "integer" }, tag: { type: "string", nullable: true } } };

  it("names the operation and the response, and passes a matching body", async () => {
    expect(await check(found({ "200": { "application/json": pet } }), 200, '{"id":7}')).toEqual({ name: "Matches the schema of GET /pets/{petId} → 200", source: "OpenAPI", status: "passed" });
  });

  it.each([
    ["no response for the status", { "200": { "application/json": pet } }, 500, "{}", "skipped", "The description has no response 500."],
    ["a 204 without a body", { "204": {} }, 204, "", "passed", undefined],
    ["a body where none is described", { "204": {} }, 204, "{}", "skipped", "The description gives the response 204 no body."],
    ["a body that is not JSON", { "200": { "application/json": pet } }, 200, "<html>", "failed", "The body is not JSON."],
    ["a missing member", { "200": { "application/json": pet } }, 200, "{}", "failed", "$: id is missing"],
    ["null where 3.0 allows it", { "200": { "application/json": pet } }, 200, '{"id":1,"tag":null}', "passed", undefined],
    ["3.0 exclusiveMinimum true", { "200": { "application/json": { type: "integer", minimum: 0, exclusiveMinimum: true } } }, 200, "0", "failed", "$: more than 0"],
    ["a schema that does not compile", { "200": { "application/json": { type: "nothing" } } }, 200, "1", "skipped", undefined],
  ])("%s", async (_, responses, status, body, outcome, error) => {
    const result = await check(found(responses as Record<string, Record<string, Schema>>), status, body);
    expect(result.status).toBe(outcome);
    if (error !== undefined) expect(result.error).toBe(error);
  });

  it("honours nullable on a reference into the components", async () => {
    const operation = found({ "200": { "application/json": { type: "object", properties: { owner: { allOf: [{ $ref: "#/components/schemas/Owner" }], nullable: true } } } } }, "3.0.3", { Owner: { type: "object", required: ["name"] } });
    expect((await check(operation, 200, '{"owner":null}')).status).toBe("passed");
    // The reference's own error names its place in the components, outside the anyOf, so it stays.
    expect((await check(operation, 200, '{"owner":{}}')).error).toBe("$.owner: name is missing\n$.owner: fits none of the schemas it may be");
  });

  it("refuses a JSON-only check of another media type and names what is described", async () => {
    expect(await check(found({ "200": { "text/csv": {} } }), 200, "a,b", "text/csv")).toMatchObject({ status: "skipped", error: "Only JSON bodies are checked: this one is text/csv." });
    expect(await check(found({ "200": { "application/json": {}, "application/xml": {} } }), 200, "x", "text/html; charset=utf-8")).toMatchObject({
      status: "failed",
      error: "The description has no text/html for 200, only application/json, application/xml.",
    });
  });

  it("shows 20 of 25 errors and counts the rest", async () => {
    const properties = Object.fromEntries(Array.from({ length: 25 }, (_, index) => [`p${index}`, { type: "string" }]));
    const body = JSON.stringify(Object.fromEntries(Array.from({ length: 25 }, (_, index) => [`p${index}`, index])));
    const result = await check(found({ "200": { "application/json": { type: "object", properties } } }), 200, body);
    const lines = result.error!.split("\n");
    expect(lines).toHaveLength(21);
    expect(lines[0]).toBe("$.p0: must be string");
    expect(lines[20]).toBe("and 5 more");
  });

  it("validates a 3.1 description with 2020-12", async () => {
    const operation = found({ "200": { "application/json": { prefixItems: [{ type: "integer" }], items: false } } }, "3.1.0");
    expect((await check(operation, 200, "[1]")).status).toBe("passed");
    expect((await check(operation, 200, "[1,2]")).status).toBe("failed");
  });
});

describe("error lines", () => {
  it.each([
    ["", "$"],
    ["/items/0/price", "$.items[0].price"],
    ["/a~1b/it's", "$['a/b']['it\\'s']"],
  ])("the pointer %s is %s", (pointer, path) => expect(pointerPath(pointer)).toBe(path));

  it.each([
    [{ keyword: "type", params: { type: ["string", "null"] } }, "$.x: must be string | null"],
    [{ keyword: "enum", params: { allowedValues: ["a", 1] } }, '$.x: must be one of "a", 1'],
    [{ keyword: "minLength", params: { limit: 1 } }, "$.x: at least 1 character"],
    [{ keyword: "maxItems", params: { limit: 3 } }, "$.x: at most 3 items"],
    [{ keyword: "oneOf", params: { passingSchemas: [0, 1] } }, "$.x: fits more than one of the schemas it may be"],
    [{ keyword: "maximum", params: { comparison: "<=", limit: 9 } }, "$.x: at most 9"],
    [{ keyword: "uniqueItems", params: {}, message: "must NOT have duplicate items" }, "$.x: must NOT have duplicate items"],
  ])("%j", (error, line) => expect(errorLine({ path: "/x", message: "", ...error })).toBe(line));
});

describe("the worker's time limit", () => {
  it("fails a check that gets no answer, ends the worker and starts a new one for the next", async () => {
    vi.useFakeTimers();
    const made: SchemaWorker[] = [];
    const client = new CheckClient(() => {
      const worker: SchemaWorker = { onmessage: null, postMessage: () => undefined, terminate: vi.fn() };
      made.push(worker);
      return worker;
    });
    const pending = client.check({ key: "k", document: {}, modern: false, text: "1" });
    await vi.advanceTimersByTimeAsync(10_000);
    expect(await pending).toEqual({ id: 1, timedOut: true });
    expect(made[0].terminate).toHaveBeenCalled();
    void client.check({ key: "k", document: {}, modern: false, text: "1" });
    expect(made).toHaveLength(2);
    vi.useRealTimers();
  });

  it("turns a timed-out check into a failed test", async () => {
    const result = await checkResponse(found({ "200": { "application/json": {} } }), meta(200), "1", { generation: 1, validate: async () => ({ id: 1, timedOut: true }) });
    expect(result).toMatchObject({ status: "failed", error: "the check took more than 10 s" });
  });
});
