// A script's visualization in a frame that runs its scripts and nothing else.
import { useEffect, useState } from "react";
import { coreApi } from "../../../core/current";
import { errorText } from "../../../core/errors";
import { formatSize, t } from "../../../i18n";
import type { Visualization } from "../../../stores/tabs";
import { visualizationPage } from "./visualizationPage";

type Shown = { address: string } | { error: string } | null;

function VisualizationFrame({ html, dataJson, dataError }: { html: string; dataJson: string | null; dataError: string | null }) {
  const [shown, setShown] = useState<Shown>(null);
  useEffect(() => {
    let live = true;
    coreApi()
      .visualizationUrl(visualizationPage(html, dataJson, dataError))
      .then(
        (address) => live && setShown({ address }),
        (error: unknown) => live && setShown({ error: errorText(error) }),
      );
    return () => {
      live = false;
    };
  }, [html, dataJson, dataError]);
  if (shown && "error" in shown) return <p className="body-note error-text">{t("The visualization cannot be shown: {error}", { error: shown.error })}</p>;
  return (
    <div className="html-preview">
      <p className="muted body-note">
        {t("The visualization runs its own scripts and may load scripts, styles, images, fonts and media over HTTPS, whose servers see those loads. Its scripts cannot send requests, and it cannot reach Larkspire.")}
      </p>
      {shown && <iframe title={t("Visualize")} sandbox="allow-scripts" src={shown.address} data-testid="visualization-frame" />}
    </div>
  );
}

export function VisualizePanel({ visualization }: { visualization: Visualization }) {
  if (!visualization) return null;
  if ("error" in visualization) return <p className="body-note error-text">{t("The visualization template has an error: {error}", { error: visualization.error })}</p>;
  if ("tooLarge" in visualization) return <p className="body-note">{t("The visualization is too large to show ({size}).", { size: formatSize(visualization.tooLarge) })}</p>;
  const dataJson = "dataJson" in visualization ? visualization.dataJson : null;
  const dataError = "dataError" in visualization ? visualization.dataError : null;
  return <VisualizationFrame html={visualization.html} dataJson={dataJson} dataError={dataError} />;
}
