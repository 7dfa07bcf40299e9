import type { FeatureModule } from "../../ui/feature";
import { createSampleCollection } from "./create";

export { createSampleCollection, hasSampleCollection } from "./create";
export { sampleCollection, sampleName } from "./sample";

export const samplesFeature: FeatureModule = {
  name: "samples",
  menu: { sample_collection: () => void createSampleCollection() },
};
