// Native menu commands routed to the features that answer them; an id two features
// answer (the HTTP and the WebSocket "send") runs both, each acting on its own tabs.
import type { FeatureModule } from "../ui/feature";

export type CommandRouter = { has(id: string): boolean; run(id: string): boolean };

export function commandRouter(features: FeatureModule[]): CommandRouter {
  const handlers = new Map<string, (() => void)[]>();
  for (const feature of features) for (const [id, run] of Object.entries(feature.menu ?? {})) handlers.set(id, [...(handlers.get(id) ?? []), run]);
  return {
    has: (id) => handlers.has(id),
    run(id) {
      const runs = handlers.get(id) ?? [];
      for (const handler of runs) handler();
      return runs.length > 0;
    },
  };
}
