// A check of a step's answer besides its tests (the OpenAPI description's), which the
// feature that owns it registers at start. Without one a step runs its tests alone.
import type { ResponseMeta } from "../core/contract";
import type { TestResult } from "../stores/tabs";

// The check of one answer: one more test result for the step's report.
export type AnswerCheck = (meta: ResponseMeta, body: string) => Promise<TestResult>;

// The check that applies to a request's saved method and URL, or null.
export type AnswerCheckFinder = (collectionId: string, method: string, url: string) => Promise<AnswerCheck | null>;

const finders = new Set<AnswerCheckFinder>();

export function registerAnswerCheck(find: AnswerCheckFinder): () => void {
  finders.add(find);
  return () => finders.delete(find);
}

// The checks of every registered finder that apply; a finder that fails applies none.
export async function answerChecksFor(collectionId: string, method: string, url: string): Promise<AnswerCheck[]> {
  const found = await Promise.all([...finders].map((find) => find(collectionId, method, url).catch(() => null)));
  return found.filter((check): check is AnswerCheck => check !== null);
}
