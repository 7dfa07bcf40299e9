// The vault dialog's actions, with their notices.
import { errorText } from "../../core/errors";
import { translate } from "../../i18n";
import { useUi } from "../../stores/ui";
import { useVault } from "../../stores/vault";
import { copyText } from "../../ui/clipboard";

export const vaultDialogName = "vault";

export const vaultOpen = (): void => useUi.getState().openDialog(vaultDialogName, true);

export const secretReference = (name: string): string => `{{vault:${name}}}`;

const failed = (error: unknown) => useUi.getState().toast(translate("Cannot save the vault: {error}", { error: errorText(error) }), "error");

// Every edit is written at once; a failed write keeps the value on screen.
export function saveSecret(name: string, value: string): void {
  useVault.getState().set(name, value).catch(failed);
}

export function deleteSecret(name: string): void {
  useVault.getState().unset(name).catch(failed);
}

// Why a name cannot be added, or null when it can.
export function addRefusal(name: string): "empty" | "taken" | null {
  const trimmed = name.trim();
  if (!trimmed) return "empty";
  return useVault.getState().secrets.has(trimmed) ? "taken" : null;
}

export function addSecret(name: string, value: string): boolean {
  if (addRefusal(name) !== null) return false;
  saveSecret(name.trim(), value);
  return true;
}

export async function copyReference(name: string): Promise<void> {
  const reference = secretReference(name);
  try {
    await copyText(reference);
    useUi.getState().toast(translate("Copied {reference}", { reference }));
  } catch (error) {
    useUi.getState().toast(errorText(error), "error");
  }
}
