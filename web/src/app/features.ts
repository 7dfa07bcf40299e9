// The feature areas the application root is made of, in start-up order.
import { settingsFeature } from "../features/settings";
import type { FeatureModule } from "../ui/feature";

export const features: FeatureModule[] = [settingsFeature];
