// The settings pages other features contribute, handed down by the root.
import { createContext, useContext } from "react";
import type { SettingsPage } from "./feature";

export const SettingsPagesContext = createContext<SettingsPage[]>([]);
export const useSettingsPages = () => useContext(SettingsPagesContext);
