import { useVault } from "../../stores/vault";
import type { FeatureModule } from "../../ui/feature";
import { vaultOpen } from "./actions";
import { VaultDialog } from "./VaultDialog";

export { vaultOpen } from "./actions";

export const vaultFeature: FeatureModule = {
  name: "vault",
  load: () => useVault.getState().load(),
  dialogs: [VaultDialog],
  menu: { vault: vaultOpen },
};
