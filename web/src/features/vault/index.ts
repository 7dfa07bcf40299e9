import { useVault } from "../../stores/vault";
import type { FeatureModule } from "../../ui/feature";
import { dialogShown, lazyDialog } from "../../ui/lazyView";
import { vaultDialogName, vaultOpen } from "./actions";

const VaultDialog = lazyDialog(dialogShown(vaultDialogName), () => import("./VaultDialog").then((module) => module.VaultDialog));

export { vaultOpen } from "./actions";

export const vaultFeature: FeatureModule = {
  name: "vault",
  load: () => useVault.getState().load(),
  dialogs: [VaultDialog],
  menu: { vault: vaultOpen },
};
