import type { FeatureModule } from "../../ui/feature";
import { checkAfterSends } from "./afterSend";
import { followCollections } from "./descriptions";

export { checkResponse } from "./check";
export { findOperation } from "./descriptions";

export const openapiCheckFeature: FeatureModule = {
  name: "openapi-check",
  start: () => {
    followCollections();
    checkAfterSends();
  },
};
