// Whether stored settings have the shape of `LoadSettings`, before a scheduled test uses them.
import { metrics, profiles } from "./settings";

type Fields = Record<string, unknown>;

const isObject = (value: unknown): value is Fields => value !== null && typeof value === "object" && !Array.isArray(value);
const isText = (value: unknown): value is string => typeof value === "string";
const isFinite = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);
const textOrNull = (value: unknown) => value === null || isText(value);
const isOp = (value: unknown) => value === "exists" || value === "equals" || value === "contains";
const listOf = (value: unknown, each: (item: unknown) => boolean) => Array.isArray(value) && value.every(each);
const absentOr = (fields: Fields, key: string, test: (value: unknown) => boolean) => !(key in fields) || test(fields[key]);

function isCheck(value: unknown): boolean {
  if (!isObject(value)) return false;
  switch (value.kind) {
    case "status":
      return isText(value.codes);
    case "time":
      return isFinite(value.maxMs);
    case "header":
      return isText(value.name) && isOp(value.op) && isText(value.value);
    case "json":
      return isText(value.path) && isOp(value.op) && isText(value.value);
    case "body":
      return isText(value.pattern);
    default:
      return false;
  }
}

const isValue = (value: unknown) => isObject(value) && isText(value.name) && isText(value.path) && (value.from === "json" || value.from === "header" || value.from === "body");
const isRules = (value: unknown) => isObject(value) && listOf(value.checks, isCheck) && listOf(value.values, isValue);

function isData(value: unknown): boolean {
  if (value === null) return true;
  if (!isObject(value) || !isObject(value.file)) return false;
  const { file } = value;
  return isText(file.name) && listOf(file.columns, isText) && listOf(file.rows, isObject) && (value.mode === "user" || value.mode === "queue") && (value.atEnd === "wrap" || value.atEnd === "stop");
}

const isThreshold = (value: unknown) => isObject(value) && (metrics as unknown[]).includes(value.metric) && isFinite(value.value) && textOrNull(value.request);
const isGroup = (value: unknown) => isObject(value) && isText(value.name) && isText(value.first) && isText(value.last);
const isScenario = (value: unknown) => isObject(value) && textOrNull(value.folderId) && isFinite(value.share);

export function isLoadSettingsShape(value: unknown): boolean {
  if (!isObject(value)) return false;
  const numbers = ["users", "rate", "maxUsers", "duration", "ramp", "steps", "thinkMs"].every((key) => isFinite(value[key]));
  return (
    (value.model === "users" || value.model === "rate") &&
    (profiles as unknown[]).includes(value.profile) &&
    numbers &&
    typeof value.newConnection === "boolean" &&
    (value.stopOnErrors === null || isFinite(value.stopOnErrors)) &&
    textOrNull(value.environmentId) &&
    isObject(value.skipped) &&
    Object.values(value.skipped).every((skip) => typeof skip === "boolean") &&
    isData(value.data) &&
    absentOr(value, "rules", (rules) => isObject(rules) && Object.values(rules).every(isRules)) &&
    absentOr(value, "thresholds", (list) => listOf(list, isThreshold)) &&
    absentOr(value, "groups", (list) => listOf(list, isGroup)) &&
    absentOr(value, "scenarios", (list) => listOf(list, isScenario)) &&
    absentOr(value, "setup", textOrNull) &&
    absentOr(value, "teardown", textOrNull) &&
    absentOr(value, "pacingMs", isFinite) &&
    absentOr(value, "apdexMs", isFinite) &&
    absentOr(value, "oncePerUser", (once) => typeof once === "boolean") &&
    absentOr(value, "passesPerUser", (passes) => passes === null || isFinite(passes))
  );
}
