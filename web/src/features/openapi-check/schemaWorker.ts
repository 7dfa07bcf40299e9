// The schema check worker: one for the page, answering numbered requests.
import { answerCheck } from "./answer";
import type { CheckRequest } from "./types";
import { Validators } from "./validator";

const validators = new Validators();

self.onmessage = (event: MessageEvent<CheckRequest>) => {
  (self as unknown as Worker).postMessage(answerCheck(event.data, validators));
};
