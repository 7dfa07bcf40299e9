import { useUi } from "../../stores/ui";
import type { FeatureModule } from "../../ui/feature";
import { dialogShown, lazyDialog } from "../../ui/lazyView";
import { activeRequestTab, copyAsCurl, copyCodeDialog } from "./copy";
import { codeLanguages } from "./languages";
import { codeRequestOf } from "./shareable";

const CopyCodeDialog = lazyDialog(dialogShown(copyCodeDialog), () => import("./CopyCodeDialog").then((module) => module.CopyCodeDialog));

export const codegenFeature: FeatureModule = {
  name: "codegen",
  dialogs: [CopyCodeDialog],
  codeGenerators: codeLanguages.map(({ id, label, highlight, generate }) => ({ id, label, syntax: highlight === "text" ? id : highlight, generate: (built) => generate(codeRequestOf(built)) })),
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
