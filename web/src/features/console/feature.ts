import type { FeatureModule } from "../../ui/feature";
import { ConsoleButton, toggleConsole } from "./ConsoleButton";
import { ConsolePanel } from "./ConsolePanel";

export const consoleFeature: FeatureModule = {
  name: "console",
  Panel: ConsolePanel,
  activityItems: [ConsoleButton],
  menu: { toggle_console: toggleConsole },
};
