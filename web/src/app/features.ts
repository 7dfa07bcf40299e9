// The feature areas the application root is made of, in start-up order.
import type { FeatureModule } from "../ui/feature";

export const features: FeatureModule[] = [];
