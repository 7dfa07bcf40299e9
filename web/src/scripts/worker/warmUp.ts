// A job of the sandbox's own that a new worker runs once while it waits for its
// real job: the runner's common paths are compiled then, not during the user's run.
import type { ScriptJob } from "../types";
import type { HostLink } from "./run";

const body = '{"n":3,"name":"warm"}';

export const warmUpJob: ScriptJob = {
  event: "test",
  scripts: [
    {
      source: "",
      code: [
        'pm.test("status", () => pm.response.to.have.status(200));',
        'pm.test("value", () => pm.expect(pm.response.json().n).to.be.below(5));',
        'pm.environment.set("n", pm.response.json().n);',
        'pm.collectionVariables.set("m", pm.variables.get("n"));',
        'console.log(pm.response.text().length, pm.request.url.toString());',
      ].join("\n"),
    },
  ],
  variables: { environment: [{ key: "a", value: "1", enabled: true }], environmentName: "", collection: [], globals: [], local: {} },
  request: { method: "GET", url: "http://127.0.0.1/warm", headers: [{ key: "Accept", value: "*/*", enabled: true }] },
  response: { code: 200, status: "OK", headers: [["Content-Type", "application/json"]], body, responseTime: 1, responseSize: body.length, headersSize: 30 },
  info: { requestName: "", requestId: "", agent: false, inRun: true, iteration: 0, iterationCount: 1 },
  data: {},
  cookies: [],
};

// Nothing of the warm-up leaves the worker.
export const quietLink: HostLink = {
  log: () => {},
  send: () => Promise.reject(new Error("not here")),
  ask: () => Promise.reject(new Error("not here")),
};
