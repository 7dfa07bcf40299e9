import { registerAnswerCheck } from "../../runs";
import type { FeatureModule } from "../../ui/feature";
import { checkAfterSends } from "./afterSend";
import { followCollections } from "./descriptions";
import { runStepCheck } from "./runSteps";

export { checkResponse } from "./check";
export { findOperation } from "./descriptions";
export { runStepCheck } from "./runSteps";

export const openapiCheckFeature: FeatureModule = {
  name: "openapi-check",
  start: () => {
    followCollections();
    checkAfterSends();
    registerAnswerCheck(runStepCheck);
  },
};
