// A request's checks and taken values as the core receives them.
import type { CheckOp, CheckRule, RequestRules, ValueSource } from "./settings";
import { parseStatusCodes, type StatusRange } from "./statusCodes";

export type CheckSpec =
  | { kind: "status"; ranges: StatusRange[] }
  | { kind: "time"; maxMs: number }
  | { kind: "header"; name: string; op: CheckOp; value: string }
  | { kind: "json"; path: string; op: CheckOp; value: string }
  | { kind: "body"; pattern: string };

export interface ExtractSpec {
  name: string;
  from: ValueSource;
  path: string;
}

function checkSpec(check: CheckRule): CheckSpec | null {
  switch (check.kind) {
    case "status": {
      const ranges = parseStatusCodes(check.codes);
      return ranges ? { kind: "status", ranges } : null;
    }
    case "time":
      return check.maxMs > 0 ? { kind: "time", maxMs: check.maxMs } : null;
    case "header": {
      const name = check.name.trim();
      return name ? { kind: "header", name, op: check.op, value: check.value } : null;
    }
    case "json": {
      const path = check.path.trim();
      return path ? { kind: "json", path, op: check.op, value: check.value } : null;
    }
    case "body":
      return check.pattern ? { kind: "body", pattern: check.pattern } : null;
  }
}

export const checksAsSent = (rules: RequestRules | undefined): CheckSpec[] =>
  (rules?.checks ?? []).map(checkSpec).filter((spec): spec is CheckSpec => spec !== null);

export const valuesAsSent = (rules: RequestRules | undefined): ExtractSpec[] =>
  (rules?.values ?? []).filter((value) => value.name.trim() !== "").map((value) => ({ name: value.name.trim(), from: value.from, path: value.path }));
