import { useCookies } from "../../stores/cookies";
import { activeTab, useTabs } from "../../stores/tabs";
import type { FeatureModule } from "../../ui/feature";
import { dialogShown, lazyDialog } from "../../ui/lazyView";
import { cookiesDialogName, openCookies } from "./actions";

const CookiesDialog = lazyDialog(dialogShown(cookiesDialogName), () => import("./CookiesDialog").then((module) => module.CookiesDialog));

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
