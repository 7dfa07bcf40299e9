// After the window's web process ended (a crash, or the system ending it for its
// memory) the shell loads the page again with the reason in the address: the tabs
// come back from their kept drafts, and the user is told what happened.
import { translate } from "../i18n";
import { useUi } from "../stores/ui";

export function recoveryText(search: string): string | null {
  const reason = new URLSearchParams(search).get("recovered");
  if (reason === null) return null;
  if (reason === "memory") return translate("The window's page ran out of memory and was loaded again. Your tabs were reopened from their drafts.");
  return translate("The window's page stopped unexpectedly and was loaded again. Your tabs were reopened from their drafts.");
}

export function tellRecovery(): void {
  if (typeof location === "undefined") return;
  const text = recoveryText(location.search);
  if (text === null) return;
  history.replaceState(null, "", location.pathname + location.hash);
  useUi.getState().toast(text, "error", 15_000);
}
