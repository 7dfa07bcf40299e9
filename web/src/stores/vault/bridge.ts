// The vault's side of the script sandbox: the "vault." operations of pm.vault.
import { errorText } from "../../core/errors";
import { useVault } from "./store";

export interface VaultOperation {
  op: string;
  key?: unknown;
  value?: unknown;
}

export type VaultAnswer = { value: string | null } | { error: string };

const text = (value: unknown): string => (typeof value === "string" ? value : String(value ?? ""));

export async function vaultOperation({ op, key, value }: VaultOperation): Promise<VaultAnswer> {
  try {
    const vault = useVault.getState();
    if (!vault.loaded) await vault.load();
    const name = text(key);
    switch (op) {
      case "vault.get":
        return { value: useVault.getState().secrets.get(name) ?? null };
      case "vault.set":
        await useVault.getState().set(name, text(value));
        return { value: null };
      case "vault.unset":
        await useVault.getState().unset(name);
        return { value: null };
      default:
        return { error: `Unknown vault operation: ${op}` };
    }
  } catch (error) {
    return { error: errorText(error) };
  }
}

// The same operations for the script host, which takes a value or a failure.
export async function serveVault(operation: VaultOperation): Promise<string | null> {
  const answer = await vaultOperation(operation);
  if ("error" in answer) throw new Error(answer.error);
  return answer.value;
}
