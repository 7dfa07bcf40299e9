import { useCookies } from "../../stores/cookies";
import { activeTab, useTabs } from "../../stores/tabs";
import type { FeatureModule } from "../../ui/feature";
import { openCookies } from "./actions";
import { CookiesDialog } from "./CookiesDialog";

export { openCookies } from "./actions";

// The host of the active request, when its address parses as one.
function activeHost(): string | null {
  const tab = activeTab(useTabs.getState());
  if (tab?.kind !== "request") return null;
  try {
    return new URL(tab.draft.url.trim()).hostname || null;
  } catch {
    return null;
  }
}

export const cookiesFeature: FeatureModule = {
  name: "cookies",
  load: () => useCookies.getState().load().catch(() => {}),
  dialogs: [CookiesDialog],
  menu: { cookies: () => openCookies(activeHost()) },
};
