// The response comparison worker: one for the page, answering numbered requests.
import { diffBodiesNow, ParseCache } from "./engine";
import type { DiffAnswer, DiffRequest } from "./types";

const cache = new ParseCache();

self.onmessage = (event: MessageEvent<DiffRequest>) => {
  const { id, left, right, options } = event.data;
  let answer: DiffAnswer;
  try {
    answer = { id, ok: true, diff: diffBodiesNow(left, right, options, cache) };
  } catch (error) {
    answer = { id, ok: false, message: error instanceof Error ? error.message : String(error) };
  }
  (self as unknown as Worker).postMessage(answer);
};
