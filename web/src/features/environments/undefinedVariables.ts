// A collection's "Undefined variables…" check: the names used in the collection that its
// scope, with the active environment, does not define go to the "Define variables" dialog.
import type { VariableUse } from "../../core/contract";
import { coreApi } from "../../core/current";
import { t } from "../../i18n";
import { openDefineVars, type DefineVars } from "../../stores/defineVars";
import { useUi, withErrorToast } from "../../stores/ui";
import { useWorkspace } from "../../stores/workspace";
import { dynamicVariable, scopeFor, type VariableScope } from "../../variables";

// The tree's menu asks for the check by this name, with the collection's id.
export const undefinedVariablesCheck = "undefinedVariables";

// In the core's order (the most widely used first), each with the number of its uses.
export function missingNames(uses: VariableUse[], scope: VariableScope): DefineVars["names"] {
  return uses.filter((use) => !scope.has(use.name) && !dynamicVariable(use.name)).map((use) => ({ name: use.name, uses: use.count }));
}

export async function checkUndefinedVariables(collectionId: string): Promise<void> {
  const collection = useWorkspace.getState().collections[collectionId];
  if (!collection) return;
  const uses = await withErrorToast("Cannot check the variables: {error}", () => coreApi().variableUsage(collectionId));
  if (!uses) return;
  const names = missingNames(uses, scopeFor(collectionId));
  if (names.length === 0) return useUi.getState().toast(t("All variables used in “{name}” are defined", { name: collection.name }), "success");
  openDefineVars({ names, collectionId, source: t("used in “{name}”", { name: collection.name }) });
}
