// Keeping a selected value as a variable of its target.
import { coreApi } from "../../../core/current";
import { errorText } from "../../../core/errors";
import { translate } from "../../../i18n";
import { collectionSaved, environmentSaved } from "../../../send";
import { isSecretName } from "../../../stores/vault";
import { useUi } from "../../../stores/ui";
import { useWorkspace } from "../../../stores/workspace";
import { withVariable, type VariableTarget } from "./targets";

function whereText(target: VariableTarget): string {
  if (target.kind === "environment") return translate("in environment “{name}”", { name: target.name });
  if (target.kind === "collection") return translate("in collection “{name}”", { name: target.name });
  return translate("in globals");
}

// Answers whether it was saved; a failure leaves its toast.
export async function saveVariable(target: VariableTarget, name: string, value: string): Promise<boolean> {
  const api = coreApi();
  const workspace = useWorkspace.getState();
  try {
    const rows = withVariable(target.variables, name, value, isSecretName(name));
    if (target.kind === "collection") {
      const collection = workspace.collections[target.id];
      const saved = await api.saveCollection(target.id, collection.name, { ...collection.data, variables: rows });
      workspace.upsertCollection(saved);
      collectionSaved(saved);
    } else {
      const saved = await api.saveEnvironment(target.id, target.name, rows);
      workspace.upsertEnvironment(saved);
      environmentSaved(saved);
    }
    useUi.getState().toast(translate("{name} is set {where}", { name, where: whereText(target) }), "success");
    return true;
  } catch (error) {
    useUi.getState().toast(translate("Cannot save: {error}", { error: errorText(error) }), "error");
    return false;
  }
}
