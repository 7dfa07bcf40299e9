// Exporting a collection or an environment as a Postman file from its menu.
import { coreApi } from "../../core/current";
import { translate } from "../../i18n";
import { errorText, useUi } from "../../stores/ui";
import { collectionFileName, environmentFileName } from "./model/exportName";

const collectionFilters = () => [{ name: translate("Collection (JSON)"), extensions: ["json"] }];
const environmentFilters = () => [{ name: translate("Environment (JSON)"), extensions: ["json"] }];

export async function exportCollection(id: string, name: string): Promise<void> {
  const api = coreApi();
  const path = await api
    .pickSavePath({ title: translate("Export collection"), defaultPath: collectionFileName(name), filters: collectionFilters() })
    .catch(() => null);
  if (!path) return;
  try {
    const leftOut = await api.exportCollection(id, path);
    const text =
      leftOut > 0
        ? translate(
            "Exported “{name}”: {count} WebSocket request stayed out, Postman’s format has none.|Exported “{name}”: {count} WebSocket requests stayed out, Postman’s format has none.",
            { name, count: leftOut },
          )
        : translate("Exported “{name}”", { name });
    useUi.getState().toast(text, "success");
  } catch (error) {
    useUi.getState().toast(translate("Export failed: {error}", { error: errorText(error) }), "error");
  }
}

// Secret values go into the file only when the user asked for them.
export async function exportEnvironment(id: string, name: string, isGlobal: boolean, includeSecrets: boolean): Promise<void> {
  const api = coreApi();
  const path = await api
    .pickSavePath({ title: translate("Export environment"), defaultPath: environmentFileName(name, isGlobal), filters: environmentFilters() })
    .catch(() => null);
  if (!path) return;
  try {
    await api.exportEnvironment(id, path, includeSecrets);
    useUi.getState().toast(translate("Exported “{name}”", { name }), "success");
  } catch (error) {
    useUi.getState().toast(translate("Export failed: {error}", { error: errorText(error) }), "error");
  }
}
