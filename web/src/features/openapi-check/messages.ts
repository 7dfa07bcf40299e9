// Schema errors as lines a reader understands: the place as a JSONPath, then what is wrong.
import { translate } from "../../i18n";
import type { SchemaError } from "./types";

const identifier = /^[A-Za-z_$][A-Za-z0-9_$]*$/;

export function pointerPath(pointer: string): string {
  if (pointer === "") return "$";
  const steps = pointer
    .split("/")
    .slice(1)
    .map((segment) => segment.replace(/~1/g, "/").replace(/~0/g, "~"));
  return (
    "$" +
    steps
      .map((step) => {
        if (/^\d+$/.test(step)) return `[${step}]`;
        if (identifier.test(step)) return `.${step}`;
        return `['${step.replace(/'/g, "\\'")}']`;
      })
      .join("")
  );
}

const json = (value: unknown) => JSON.stringify(value);

function limitText(path: string, error: SchemaError): string {
  const limit = error.params.limit;
  const comparison = error.params.comparison;
  const words: Record<string, string> = { ">=": "at least {limit}", "<=": "at most {limit}", ">": "more than {limit}", "<": "less than {limit}" };
  const phrase = typeof comparison === "string" ? words[comparison] : undefined;
  return `${path}: ${phrase ? translate(phrase, { limit: String(limit) }) : error.message}`;
}

export function errorLine(error: SchemaError): string {
  const path = pointerPath(error.path);
  const { params } = error;
  switch (error.keyword) {
    case "type": {
      const types = Array.isArray(params.type) ? params.type.join(" | ") : String(params.type);
      return translate("{path}: must be {type}", { path, type: types });
    }
    case "required":
      return translate("{path}: {property} is missing", { path, property: String(params.missingProperty) });
    case "additionalProperties":
      return translate("{path}: {property} is not in the description", { path, property: String(params.additionalProperty) });
    case "enum":
      return translate("{path}: must be one of {values}", { path, values: ((params.allowedValues as unknown[]) ?? []).map(json).join(", ") });
    case "const":
      return translate("{path}: must be {value}", { path, value: json(params.allowedValue) });
    case "format":
      return translate("{path}: must be of the format {format}", { path, format: String(params.format) });
    case "minimum":
    case "maximum":
    case "exclusiveMinimum":
    case "exclusiveMaximum":
      return limitText(path, error);
    case "minLength":
      return translate("{path}: at least {count} character|{path}: at least {count} characters", { path, count: Number(params.limit) });
    case "maxLength":
      return translate("{path}: at most {count} character|{path}: at most {count} characters", { path, count: Number(params.limit) });
    case "minItems":
      return translate("{path}: at least {count} item|{path}: at least {count} items", { path, count: Number(params.limit) });
    case "maxItems":
      return translate("{path}: at most {count} item|{path}: at most {count} items", { path, count: Number(params.limit) });
    case "pattern":
      return translate("{path}: must match {pattern}", { path, pattern: String(params.pattern) });
    case "oneOf":
      return Array.isArray(params.passingSchemas)
        ? translate("{path}: fits more than one of the schemas it may be", { path })
        : translate("{path}: fits none of the schemas it may be", { path });
    case "anyOf":
      return translate("{path}: fits none of the schemas it may be", { path });
    default:
      return `${path}: ${error.message}`;
  }
}

export const SHOWN_ERRORS = 20;

export function errorsText(errors: SchemaError[]): string {
  const lines = errors.slice(0, SHOWN_ERRORS).map(errorLine);
  const more = errors.length - SHOWN_ERRORS;
  if (more > 0) lines.push(translate("and {count} more|and {count} more", { count: more }));
  return lines.join("\n");
}
