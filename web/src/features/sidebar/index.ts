import type { FeatureModule } from "../../ui/feature";
import { deleteNode, newCollection } from "./actions";
import { newEnvironment } from "./environmentActions";
import { EnvironmentExportDialog } from "./components/EnvironmentExportDialog";
import { SaveRequestDialog } from "./components/SaveRequestDialog";
import { Sidebar } from "./components/Sidebar";

export const sidebarFeature: FeatureModule = {
  name: "sidebar",
  Sidebar,
  dialogs: [SaveRequestDialog, EnvironmentExportDialog],
  deleteNode,
  menu: { new_collection: () => void newCollection(), new_environment: () => void newEnvironment() },
};

export { newCollection, addRequest, newFolder, renameNode, duplicateItem, moveItem, deleteNode } from "./actions";
