// Answers one check request: parse the body, validate with the kept validator.
import { reportedErrors, Validators } from "./validator";
import type { CheckAnswer, CheckRequest } from "./types";

export function answerCheck({ id, key, document, modern, text }: CheckRequest, validators: Validators): CheckAnswer {
  let body: unknown;
  try {
    body = JSON.parse(text);
  } catch {
    return { id, notJson: true };
  }
  try {
    const validate = validators.validator(key, document, modern);
    return { id, errors: validate(body) ? [] : reportedErrors(validate.errors ?? []) };
  } catch (error) {
    return { id, failure: error instanceof Error ? error.message : String(error) };
  }
}
