import { useUi } from "../../stores/ui";
import type { FeatureModule } from "../../ui/feature";
import { activeRequestTab, copyAsCurl } from "./copy";
import { copyCodeDialog, CopyCodeDialog } from "./CopyCodeDialog";

export const codegenFeature: FeatureModule = {
  name: "codegen",
  dialogs: [CopyCodeDialog],
  menu: {
    copy_curl: () => {
      const tab = activeRequestTab();
      if (tab) void copyAsCurl(tab);
    },
    copy_code: () => {
      const tab = activeRequestTab();
      if (tab) useUi.getState().openDialog(copyCodeDialog, { tabId: tab.id });
    },
  },
};
