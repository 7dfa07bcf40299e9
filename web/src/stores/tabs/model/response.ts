// What a request tab shows on its response side, kept in memory only.
import type { ResponseMeta, SendError } from "../../../core/contract";
import type { ConsoleLine, ScriptError, TestResult, Visualization } from "../../scriptOutput";

export type { ConsoleLine, Notice as ScriptNotice, ScriptError, TestResult, Visualization } from "../../scriptOutput";

export interface ScriptReport {
  tests: TestResult[];
  console: ConsoleLine[];
  errors: ScriptError[];
  running: boolean;
  visualization?: Visualization | null;
}

export type TabResponse =
  | { status: "loading"; execId: string; startedAt: number }
  | { status: "done"; meta: ResponseMeta; scripts?: ScriptReport; restored?: boolean }
  | { status: "error"; error: SendError; scripts?: ScriptReport };

export const emptyReport = (): ScriptReport => ({ tests: [], console: [], errors: [], running: false });

// Tests, console lines and errors add up; a later visualization (even a cleared one) wins.
export function mergeReports(first: ScriptReport, second: ScriptReport): ScriptReport {
  return {
    tests: [...first.tests, ...second.tests],
    console: [...first.console, ...second.console],
    errors: [...first.errors, ...second.errors],
    running: first.running,
    visualization: second.visualization !== undefined ? second.visualization : first.visualization,
  };
}
