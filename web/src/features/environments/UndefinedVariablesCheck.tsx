// Runs the undefined-variables check when the tree's menu asks for it; it draws nothing
// itself: it ends in a notice or in the "Define variables" dialog.
import { useEffect } from "react";
import { useUi } from "../../stores/ui";
import { checkUndefinedVariables, undefinedVariablesCheck } from "./undefinedVariables";

export function UndefinedVariablesCheck() {
  const collectionId = useUi((state) => state.dialogs[undefinedVariablesCheck] as string | undefined);
  useEffect(() => {
    if (!collectionId) return;
    useUi.getState().closeDialog(undefinedVariablesCheck);
    void checkUndefinedVariables(collectionId);
  }, [collectionId]);
  return null;
}
