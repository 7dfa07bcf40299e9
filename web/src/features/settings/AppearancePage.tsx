// Settings: language, theme, response layout and zoom.
import { formatPercent, t } from "../../i18n";
import { useSettings, validZoom, zoomSteps } from "../../stores/settings";
import { Row, Segmented } from "../../ui/controls";

export const languages = [
  { value: "en" as const, label: "English" },
  { value: "ru" as const, label: "Русский" },
];

export function AppearancePage() {
  const { language, theme, layout, zoom, update } = useSettings((state) => ({
    language: state.language,
    theme: state.theme,
    layout: state.layout,
    zoom: state.zoom,
    update: state.update,
  }));
  return (
    <>
      <h3>{t("Appearance")}</h3>
      <Row label={t("Language")}>
        <Segmented label={t("Language")} value={language} choices={languages} onChange={(value) => update({ language: value })} testId="language" />
      </Row>
      <Row label={t("Theme")}>
        <Segmented
          label={t("Theme")}
          value={theme}
          choices={[
            { value: "system", label: t("System") },
            { value: "light", label: t("Light") },
            { value: "dark", label: t("Dark") },
          ]}
          onChange={(value) => update({ theme: value })}
          testId="theme"
        />
      </Row>
      <Row label={t("Response")}>
        <Segmented
          label={t("Response")}
          value={layout}
          choices={[
            { value: "stack", label: t("Below the request") },
            { value: "side", label: t("Beside the request") },
          ]}
          onChange={(value) => update({ layout: value })}
        />
      </Row>
      <Row label={t("Zoom")}>
        <Segmented
          label={t("Zoom")}
          value={validZoom(zoom)}
          choices={zoomSteps.map((step) => ({ value: step, label: formatPercent(step) }))}
          onChange={(value) => update({ zoom: value })}
          testId="zoom"
        />
      </Row>
    </>
  );
}
