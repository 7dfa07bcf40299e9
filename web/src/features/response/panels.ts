// Which panels a done response offers, in order, and which one is shown.
import type { ResponseMeta } from "../../core/contract";
import { deferText } from "../../i18n";
import type { ScriptReport } from "../../stores/tabs";

export type Panel = "events" | "body" | "headers" | "cookies" | "timeline" | "tests" | "visualize";

export const panelLabels: Record<Panel, string> = {
  events: deferText("Events"),
  body: deferText("Body"),
  headers: deferText("Headers"),
  cookies: deferText("Cookies"),
  timeline: deferText("Timeline"),
  tests: deferText("Tests"),
  visualize: deferText("Visualize"),
};

export function availablePanels(meta: ResponseMeta, report: ScriptReport | undefined): Panel[] {
  const panels: Panel[] = [];
  if (meta.stream) panels.push("events");
  panels.push("body", "headers", "cookies", "timeline");
  if (report) panels.push("tests");
  if (report?.visualization) panels.push("visualize");
  return panels;
}

export function shownPanel(chosen: string | null, available: Panel[], stream: boolean): Panel {
  if (chosen && available.includes(chosen as Panel)) return chosen as Panel;
  if (!chosen && stream) return "events";
  return "body";
}

export type TestsBadge = { kind: "running" } | { kind: "count"; text: string; failed: boolean } | { kind: "errors" } | null;

export function testsBadge(report: ScriptReport | undefined): TestsBadge {
  if (!report) return null;
  if (report.running) return { kind: "running" };
  if (report.tests.length > 0) {
    const passed = report.tests.filter((test) => test.status === "passed").length;
    const failed = report.tests.some((test) => test.status === "failed") || report.errors.length > 0;
    return { kind: "count", text: `${passed}/${report.tests.length}`, failed };
  }
  return report.errors.length > 0 ? { kind: "errors" } : null;
}

export function statusClass(status: number | null | undefined): string {
  if (!status) return "status-error";
  if (status < 200) return "status-info";
  if (status < 300) return "status-success";
  if (status < 400) return "status-redirect";
  if (status < 500) return "status-client";
  return "status-server";
}
