import { describe, expect, it } from "vitest";
import type { ResponseMeta } from "../../core/contract";
import { bodyFileName } from "./body/bodyFile";
import { decodeBody, rowStartsOf } from "./body/decodeText";
import { viewTextBytes } from "./body/limits";
import { previewDocument, previewPolicy } from "./body/previewDocument";
import { errorCard, errorLine } from "./errorCards";
import { availablePanels, shownPanel, testsBadge } from "./panels";
import { timelinePhases } from "../../ui/timings";
import { visualizationPage } from "./panels/visualizationPage";

describe("error cards", () => {
  const cases: [string, boolean, string, string | null, boolean][] = [
    ["cancelled", false, "Request cancelled", null, true],
    ["skipped", false, "The request was skipped", null, true],
    ["tls", false, "TLS / certificate error", "certificates", false],
    ["timeout", false, "The request timed out", null, false],
    ["timeout", true, "The request timed out", "proxy", false],
    ["network", true, "The request failed", "proxy", false],
    ["url", true, "The URL is not valid", null, false],
    ["file", false, "Cannot read a file", null, false],
    ["too_large", false, "The response is too large", null, false],
    ["redirects", false, "Too many redirects", null, false],
    ["internal", false, "The request failed", null, false],
  ];
  for (const [kind, proxyOn, title, action, quiet] of cases) {
    it(`${kind}${proxyOn ? " behind a proxy" : ""}`, () => expect(errorCard(kind, proxyOn)).toMatchObject({ title, action, quiet }));
  }

  it("writes the start of the answer into the one-line text of the kinds that carry it", () => {
    expect(errorLine({ kind: "not_http", message: "SSH-2.0" })).toBe("The server did not answer in HTTP. Start of the answer: SSH-2.0");
    expect(errorLine({ kind: "connect", message: "Connection refused" })).toBe("Connection refused");
  });
});

describe("decoding a body for the view", () => {
  it("cuts at the view limit and marks it", async () => {
    const bytes = new Uint8Array(viewTextBytes + 10).fill(0x61);
    const decoded = await decodeBody(bytes.buffer, null);
    expect([decoded.text.length, decoded.truncated]).toEqual([viewTextBytes, true]);
  });

  it("decodes with the charset, UTF-8 when the decoder does not know it, across chunk edges", async () => {
    const wide = new Uint8Array([0x41, 0x00, 0x36, 0x04]);
    expect((await decodeBody(wide.buffer, "utf-16le")).text).toBe("Aж");
    const text = "ж".repeat(700_000);
    const utf8 = new TextEncoder().encode(text);
    expect((await decodeBody(utf8.slice().buffer, "no-such-charset")).text).toBe(text);
  });

  it("starts a row at every line and every 2,000 characters of a long line", () => {
    expect([...rowStartsOf("ab\ncd\n", 2000)]).toEqual([0, 3, 6]);
    expect([...rowStartsOf("x".repeat(4500) + "\ny", 2000)]).toEqual([0, 2000, 4000, 4501]);
  });
});

describe("the HTML preview's document", () => {
  const guard = `<meta http-equiv="Content-Security-Policy" content="${previewPolicy}"><base target="_blank">`;
  it("puts the policy after a doctype, past a byte-order mark and blanks", () => {
    expect(previewDocument("\uFEFF \n<!DOCTYPE html><p>x")).toBe(`\uFEFF \n<!DOCTYPE html>${guard}<p>x`);
  });
  it("puts it first without a doctype", () => {
    expect(previewDocument("<p>x</p>")).toBe(`${guard}<p>x</p>`);
  });
});

const meta = (extra: Partial<ResponseMeta> = {}) => ({ stream: null, ...extra }) as ResponseMeta;
const report = (statuses: ("passed" | "failed")[], running = false, errors = 0) => ({
  tests: statuses.map((status) => ({ name: "t", source: "Request", status })),
  console: [],
  errors: Array.from({ length: errors }, () => ({ source: "Request", event: "test" as const, message: "boom" })),
  running,
});

describe("panels and badges", () => {
  it("offers events for streams and tests for a report", () => {
    expect(availablePanels(meta({ stream: { events: 1, end: "closed" } }), report([]))).toEqual(["events", "body", "headers", "cookies", "timeline", "tests"]);
    expect(shownPanel(null, ["events", "body"], true)).toBe("events");
    expect(shownPanel("tests", ["body", "headers"], false)).toBe("body");
  });

  it("counts passed tests and marks failures and errors", () => {
    expect(testsBadge(report(["passed", "failed"]))).toEqual({ kind: "count", text: "1/2", failed: true });
    expect(testsBadge(report(["passed"], false, 1))).toEqual({ kind: "count", text: "1/1", failed: true });
    expect(testsBadge(report([], false, 1))).toEqual({ kind: "errors" });
    expect(testsBadge(report(["passed"], true))).toEqual({ kind: "running" });
  });
});

describe("the timeline", () => {
  it("starts each bar where the earlier phases end, within the track", () => {
    const phases = timelinePhases({ redirect: 0, dns: 10, tcp: 30, tls: 0, wait: 50, download: 20, total: 100 });
    expect(phases.map((phase) => [phase.label, phase.left, phase.width, phase.minPixels])).toEqual([
      ["DNS lookup", 0, 10, 2],
      ["TCP connect", 10, 30, 2],
      ["TLS handshake", 40, 0, 0],
      ["Waiting (TTFB)", 40, 50, 2],
      ["Download", 90, 10, 2],
    ]);
  });
});

describe("the saved body's file name", () => {
  const cases: [Partial<ResponseMeta>, string][] = [
    [{ bodyKind: "json", contentType: "application/json" }, "response.json"],
    [{ bodyKind: "image", contentType: "image/webp; q=1" }, "response.webp"],
    [{ bodyKind: "image", contentType: "" }, "response.png"],
    [{ bodyKind: "binary", contentType: "application/zip" }, "response.bin"],
    [{ bodyKind: "empty", contentType: "" }, "response.txt"],
  ];
  for (const [given, name] of cases) it(name, () => expect(bodyFileName(given as ResponseMeta)).toBe(name));
});

describe("the visualization's page", () => {
  it("goes after the first head tag, and its data cannot end the script early", () => {
    const page = visualizationPage('<!doctype html><html><head lang="en"><title>x</title></head></html>', '{"a":"</script><b>"}', null);
    expect(page.startsWith('<!doctype html><html><head lang="en"><meta charset="utf-8"><meta http-equiv="Content-Security-Policy"')).toBe(true);
    expect(page).not.toContain("</script><b>");
    expect(page).toContain("\\u003c/script>\\u003cb>");
  });

  it("goes after a doctype or first when there is no head or html tag", () => {
    expect(visualizationPage("<!DOCTYPE html><p>x</p>", null, null)).toMatch(/^<!DOCTYPE html><meta charset="utf-8">.*<\/script><p>x<\/p>$/s);
    expect(visualizationPage("<p>x</p>", null, "bad data")).toMatch(/^<meta charset="utf-8">.*"bad data".*<p>x<\/p>$/s);
  });

  it("hands the data to pm.getData, and a data error as the error", () => {
    const answer = (dataJson: string | null, dataError: string | null) => {
      const script = /<script>(.*)<\/script>/s.exec(visualizationPage("", dataJson, dataError))?.[1] ?? "";
      const page = {} as { pm: { getData(callback: (error: Error | null, value?: unknown) => void): void } };
      new Function("window", script)(page);
      let given: [string | null, unknown] = ["not called", null];
      page.pm.getData((error, value) => (given = [error ? error.message : null, value]));
      return given;
    };
    expect(answer('{"n":[1,2]}', null)).toEqual([null, { n: [1, 2] }]);
    expect(answer(null, null)).toEqual([null, undefined]);
    expect(answer(null, "no data")).toEqual(["no data", undefined]);
    expect(answer("{broken", null)[0]).toMatch(/JSON/);
  });
});
