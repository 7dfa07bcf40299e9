// The "Define variables" dialog's state in the ui store: the names to define, with
// how often each is used when known, the collection it may save to and the phrase
// that says where the names come from ("used here").
import { useUi } from "./ui";

export const defineVarsDialog = "defineVars";

export interface DefineVars {
  names: { name: string; uses?: number }[];
  collectionId: string | null;
  source: string;
}

export function openDefineVars(request: DefineVars): void {
  if (request.names.length > 0) useUi.getState().openDialog(defineVarsDialog, request);
}
