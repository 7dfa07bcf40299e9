// A job of one or more scripts with empty variables, for tests and benchmarks.
import type { ScriptJob, ScriptResponse } from "./types";

export function testJob(codes: string[], change: Partial<ScriptJob> = {}): ScriptJob {
  return {
    event: change.response ? "test" : "prerequest",
    scripts: codes.map((code, index) => ({ source: `Script ${index + 1}`, code })),
    variables: { environment: [], environmentName: "Local", collection: [], globals: [], local: {} },
    request: { method: "GET", url: "http://127.0.0.1/a" },
    response: null,
    info: { requestName: "A", requestId: "r1", agent: false, inRun: false, iteration: 0, iterationCount: 1 },
    data: {},
    cookies: [],
    ...change,
  };
}

export function jsonResponse(body: unknown, code = 200, status = "OK"): ScriptResponse {
  const text = JSON.stringify(body);
  return { code, status, headers: [["Content-Type", "application/json"]], body: text, responseTime: 12, responseSize: text.length, headersSize: 40 };
}
