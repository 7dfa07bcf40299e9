// The load-test feature: its tab, lazily loaded, and its settings read at the start.
import { lazy, Suspense } from "react";
import type { Tab } from "../../stores/tabs";
import type { FeatureModule } from "../../ui/feature";
import { useLoadTests } from "./store";

const LazyLoadTabView = lazy(() => import("./LoadTabView"));

function LoadTabView({ tab }: { tab: Tab }) {
  return (
    <Suspense fallback={null}>
      <LazyLoadTabView tab={tab} />
    </Suspense>
  );
}

export const loadFeature: FeatureModule = {
  name: "load",
  tabViews: { load: LoadTabView },
  load: async () => {
    await useLoadTests.getState().loadLoadSettings();
  },
};
