// pm.visualizer: a Handlebars template applied to the data after the last script.
import type { Visualization } from "../types";

const limit = 5_242_880;

export interface VisualizerState {
  template: string;
  data: unknown;
  options: unknown;
}

function dataFor(html: string, data: unknown): Visualization {
  try {
    const json = JSON.stringify(data ?? {});
    if (json.length > limit) return { html, dataError: `pm.getData: the data is too large (${json.length} characters)` };
    return { html, dataJson: json };
  } catch (error) {
    return { html, dataError: `pm.getData: the data cannot be passed to the page: ${error instanceof Error ? error.message : String(error)}` };
  }
}

export async function renderVisualization(state: VisualizerState | null): Promise<Visualization> {
  if (!state) return null;
  const { default: Handlebars } = await import("handlebars");
  let html: string;
  try {
    const options = state.options && typeof state.options === "object" ? (state.options as CompileOptions) : undefined;
    html = Handlebars.compile(state.template, options)(state.data ?? {});
  } catch (error) {
    return { error: error instanceof Error ? error.message : String(error) };
  }
  if (html.length > limit) return { tooLarge: html.length };
  return dataFor(html, state.data);
}
