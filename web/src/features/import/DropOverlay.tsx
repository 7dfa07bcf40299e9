import { t } from "../../i18n";
import { useUi } from "../../stores/ui";

// The overlay while files are dragged over the window.
export function DropOverlay() {
  const active = useUi((state) => state.dropActive);
  if (!active) return null;
  return (
    <div className="drop-overlay" data-testid="drop-overlay">
      <strong>{t("Drop to import into Larkspire")}</strong>
      <p>{t("Postman collections, environments, folders or a .zip export")}</p>
    </div>
  );
}
