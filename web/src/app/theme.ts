// The theme and the zoom, applied whenever their settings change.
import { coreApi } from "../core/current";
import { useSettings, validZoom, type Theme } from "../stores/settings";

const darkQuery = () => matchMedia("(prefers-color-scheme: dark)");

export function applyTheme(theme: Theme): void {
  const dark = theme === "dark" || (theme === "system" && darkQuery().matches);
  document.documentElement.setAttribute("data-theme", dark ? "dark" : "light");
  coreApi()
    .setWindowTheme(theme === "system" ? null : theme)
    .catch(() => {});
}

export function applyZoom(zoom: unknown): void {
  const valid = validZoom(zoom);
  document.documentElement.style.setProperty("--zoom", String(valid));
  try {
    localStorage.setItem("lk-zoom", JSON.stringify(valid));
  } catch {
    // local storage may be unavailable
  }
  coreApi()
    .setZoom(valid)
    .catch(() => {});
}

// Follows the settings and the system's colour preference; answers the remover.
export function followThemeAndZoom(): () => void {
  const { theme, zoom } = useSettings.getState();
  applyTheme(theme);
  applyZoom(zoom);
  const stop = useSettings.subscribe((next, previous) => {
    if (next.theme !== previous.theme) applyTheme(next.theme);
    if (next.zoom !== previous.zoom) applyZoom(next.zoom);
  });
  const query = darkQuery();
  const onSystemChange = () => applyTheme(useSettings.getState().theme);
  query.addEventListener("change", onSystemChange);
  return () => {
    stop();
    query.removeEventListener("change", onSystemChange);
  };
}
