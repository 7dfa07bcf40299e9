// The JSONPath filter worker: one for the page, answering numbered requests.
import { answerFilter, BodyKeeper } from "./filter";
import type { FilterRequest } from "./types";

const keeper = new BodyKeeper();

self.onmessage = (event: MessageEvent<FilterRequest>) => {
  (self as unknown as Worker).postMessage(answerFilter(event.data, keeper));
};
