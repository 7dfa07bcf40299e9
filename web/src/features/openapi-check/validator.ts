// Compiled validators by check key, one validator instance per dialect, with the
// formats OpenAPI descriptions use besides the standard ones.
import Ajv, { type ErrorObject, type ValidateFunction } from "ajv";
import Ajv2020 from "ajv/dist/2020";
import addFormats from "ajv-formats";
import type { SchemaError } from "./types";

const KEPT_VALIDATORS = 200;
const int32 = { min: -(2 ** 31), max: 2 ** 31 - 1 };

function withFormats<T extends Ajv>(ajv: T): T {
  addFormats(ajv);
  ajv.addFormat("int32", { type: "number", validate: (value: number) => Number.isInteger(value) && value >= int32.min && value <= int32.max });
  ajv.addFormat("int64", { type: "number", validate: (value: number) => Number.isInteger(value) });
  ajv.addFormat("float", { type: "number", validate: () => true });
  ajv.addFormat("double", { type: "number", validate: () => true });
  ajv.addFormat("byte", /^[A-Za-z0-9+/]*={0,2}$/);
  ajv.addFormat("binary", true);
  ajv.addFormat("password", true);
  return ajv;
}

const options = { allErrors: true, strict: false, logger: false as const };

export class Validators {
  private draft7: Ajv | null = null;
  private modern: Ajv2020 | null = null;
  private readonly compiled = new Map<string, ValidateFunction>();

  private dialect(modern: boolean): Ajv {
    if (modern) return (this.modern ??= withFormats(new Ajv2020(options)));
    return (this.draft7 ??= withFormats(new Ajv(options)));
  }

  // Throws the validator's own error when the schema does not compile.
  validator(key: string, document: Record<string, unknown>, modern: boolean): ValidateFunction {
    const kept = this.compiled.get(key);
    if (kept) return kept;
    const compiled = this.dialect(modern).compile(document);
    this.compiled.set(key, compiled);
    if (this.compiled.size > KEPT_VALIDATORS) this.compiled.delete(this.compiled.keys().next().value!);
    return compiled;
  }
}

// The schema paths of the anyOf and oneOf that failed; errors found inside them are
// the branches' own and tell the reader nothing more.
function insideFailedChoice(error: ErrorObject, choices: string[]): boolean {
  return choices.some((path) => error.schemaPath !== path && error.schemaPath.startsWith(`${path}/`));
}

export function reportedErrors(errors: ErrorObject[]): SchemaError[] {
  const choices = errors.filter((error) => error.keyword === "anyOf" || error.keyword === "oneOf").map((error) => error.schemaPath);
  const seen = new Set<string>();
  const kept: SchemaError[] = [];
  for (const error of errors) {
    if (insideFailedChoice(error, choices)) continue;
    const identity = JSON.stringify([error.instancePath, error.keyword, error.params]);
    if (seen.has(identity)) continue;
    seen.add(identity);
    kept.push({ path: error.instancePath, keyword: error.keyword, params: error.params as Record<string, unknown>, message: error.message ?? "" });
  }
  return kept;
}
