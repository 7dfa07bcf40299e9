// What features contribute to other features' views, handed down by the root:
// settings pages to the settings dialog, buttons to the tab bar.
import { createContext, useContext, type ComponentType } from "react";
import type { SettingsPage } from "./feature";

export interface FeatureSlots {
  settingsPages: SettingsPage[];
  tabBarItems: ComponentType[];
}

export const FeatureSlotsContext = createContext<FeatureSlots>({ settingsPages: [], tabBarItems: [] });
export const useSettingsPages = () => useContext(FeatureSlotsContext).settingsPages;
// The tab bar draws these at its end (the "Update" button, ...).
export const useTabBarItems = () => useContext(FeatureSlotsContext).tabBarItems;
