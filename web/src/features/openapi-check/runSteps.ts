// A run's steps are checked like a tab's sends: the operation of the request's saved
// method and URL, then its answer against the schema of the matching response.
import type { AnswerCheck } from "../../runs";
import { checkResponse } from "./check";
import { findOperation, useDescriptions } from "./descriptions";

export async function runStepCheck(collectionId: string, method: string, url: string): Promise<AnswerCheck | null> {
  const found = await findOperation(collectionId, method, url);
  if (!found) return null;
  const generation = useDescriptions.getState().generation;
  return (meta, body) => checkResponse(found, meta, body, { generation });
}
