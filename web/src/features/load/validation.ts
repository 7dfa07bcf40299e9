// The problems that keep a load test from starting, as the user reads them.
import { localeNumber, t } from "../../i18n";
import { limits, type CheckRule, type LoadSettings, type RequestRules, type ValueRule } from "./settings";
import { passLimit } from "./shape";
import { parseStatusCodes } from "./statusCodes";

const isNumber = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);
const within = (value: unknown, low: number, high: number) => isNumber(value) && value >= low && value <= high;
const aboveZeroUpTo = (value: unknown, high: number) => isNumber(value) && value > 0 && value <= high;

const usersText = () => t("A test takes from 1 to {max} users.", { max: limits.users });

export function validateLoadSettings(settings: LoadSettings, count: number): string[] {
  const problems: string[] = [];
  if (count === 0) problems.push(t("Choose the requests to send."));
  if (settings.model === "users" && !within(settings.users, 1, limits.users)) problems.push(usersText());
  if (settings.model === "rate") {
    if (!aboveZeroUpTo(settings.rate, limits.rate)) problems.push(t("A test starts up to {max} iterations a second.", { max: localeNumber(limits.rate) }));
    if (!within(settings.maxUsers, 1, limits.users)) problems.push(usersText());
  }
  if (!within(settings.duration, 1, limits.duration)) problems.push(t("A test lasts from a second to a day."));
  const passes = passLimit(settings);
  if (passes !== null && !(Number.isInteger(passes) && within(passes, 1, limits.passes)))
    problems.push(t("Choose from 1 to {max} passes per user.", { max: localeNumber(limits.passes) }));
  if (!within(settings.thinkMs, 0, limits.thinkMs)) problems.push(t("The pause after a request is up to 10 minutes."));
  if (settings.stopOnErrors !== null && !aboveZeroUpTo(settings.stopOnErrors, 100)) problems.push(t("The share of errors that stops the test is from 1 to 100 %."));
  return problems;
}

export function isRegularExpression(pattern: string): boolean {
  try {
    new RegExp(pattern);
    return true;
  } catch {
    return false;
  }
}

const notExpression = (pattern: string) => t("“{pattern}” is not a regular expression.", { pattern });

function checkProblem(check: CheckRule): string | null {
  switch (check.kind) {
    case "status":
      return parseStatusCodes(check.codes) ? null : t("Statuses are written as 200, 2xx or 300-399: “{codes}” is not.", { codes: check.codes });
    case "time":
      return isNumber(check.maxMs) && check.maxMs > 0 ? null : t("The time of a check is more than 0 ms.");
    case "header":
      return check.name.trim() ? null : t("A check of a header needs its name.");
    case "json":
      return check.path ? null : t("A check of JSON needs a path, like $.state.");
    case "body":
      if (!check.pattern) return t("A check of the body needs a regular expression.");
      return isRegularExpression(check.pattern) ? null : notExpression(check.pattern);
  }
}

const variableName = /^[\p{L}\p{N}_.-]+$/u;

function valueProblems(value: ValueRule): string[] {
  const problems: string[] = [];
  const name = value.name.trim();
  if (!name) problems.push(t("A value needs the name of its variable."));
  else if (!variableName.test(name)) problems.push(t("The name of a variable has letters, digits, _ . and - only: “{name}” has more.", { name }));
  if (!value.path) problems.push(t("A value needs where to take it from."));
  else if (value.from === "body" && !isRegularExpression(value.path)) problems.push(notExpression(value.path));
  return problems;
}

export function validateRules(rules: RequestRules): string[] {
  const checks = rules.checks.map(checkProblem).filter((problem): problem is string => problem !== null);
  return [...checks, ...rules.values.flatMap(valueProblems)];
}
