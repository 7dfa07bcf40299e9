// Puts the response beside the request or below it.
import { t } from "../i18n";
import { useSettings } from "../stores/settings";

export function LayoutButton() {
  const side = useSettings((s) => s.layout === "side");
  const title = side ? t("Show the response below the request") : t("Show the response beside the request");
  return (
    <button type="button" className="icon-button response-layout" title={title} aria-label={title} data-testid="response-layout" onClick={() => useSettings.getState().update({ layout: side ? "stack" : "side" })}>
      {side ? "⬓" : "◨"}
    </button>
  );
}
