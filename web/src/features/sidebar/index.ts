import type { FeatureModule } from "../../ui/feature";
import { newCollection } from "./actions";
import { newEnvironment } from "./environmentActions";
import { EnvironmentExportDialog } from "./components/EnvironmentExportDialog";
import { SaveRequestDialog } from "./components/SaveRequestDialog";
import { Sidebar } from "./components/Sidebar";

export const sidebarFeature: FeatureModule = {
  name: "sidebar",
  Sidebar,
  dialogs: [SaveRequestDialog, EnvironmentExportDialog],
  menu: { new_collection: () => void newCollection(), new_environment: () => void newEnvironment() },
};

export { newCollection, addRequest, newFolder, renameNode, duplicateItem, moveItem, deleteNode } from "./actions";
