// Native menu commands routed to the feature that answers them.
import type { FeatureModule } from "../ui/feature";

export type CommandRouter = { has(id: string): boolean; run(id: string): boolean };

export function commandRouter(features: FeatureModule[]): CommandRouter {
  const handlers = new Map<string, () => void>();
  for (const feature of features) for (const [id, run] of Object.entries(feature.menu ?? {})) handlers.set(id, run);
  return {
    has: (id) => handlers.has(id),
    run(id) {
      const handler = handlers.get(id);
      handler?.();
      return Boolean(handler);
    },
  };
}
