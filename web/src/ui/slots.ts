// What features contribute to other features' views, handed down by the root:
// settings pages to the settings dialog, buttons to the tab bar, the request tab's
// editor, response and send controls, and a way to run a command by its id.
import { createContext, useContext, type ComponentType } from "react";
import type { CollectionTab, FolderTab, RequestTab, Tab } from "../stores/tabs";
import type { Section } from "../stores/ui";
import type { BodyFilterProps, CodeGenerator, CollectionMenuItems, CollectionPanel, ResponseCover, ResponseToolProps, RunRequestListView, RunResultsView, SettingsPage, SocketViews, TreeMarkView, VariablesTableView } from "./feature";

type RequestSlot = ComponentType<{ tab: RequestTab }>;

export interface FeatureSlots {
  settingsPages: SettingsPage[];
  tabBarItems: ComponentType[];
  RequestView?: RequestSlot;
  ResponseView?: RequestSlot;
  requestActions?: RequestSlot[];
  runCommand?: (id: string) => boolean;
  activityItems?: ComponentType[];
  tabViews?: Partial<Record<Tab["kind"], ComponentType<{ tab: Tab }>>>;
  collectionPanels?: CollectionPanel[];
  collectionMenuItems?: CollectionMenuItems[];
  VariablesTable?: VariablesTableView;
  deleteNode?: (id: string) => Promise<void>;
  codeGenerators?: CodeGenerator[];
  responseBarItems?: ComponentType<ResponseToolProps>[];
  bodyToolItems?: ComponentType<ResponseToolProps>[];
  emptyResponseItems?: RequestSlot[];
  BodyFilter?: ComponentType<BodyFilterProps>;
  responseCovers?: ResponseCover[];
  sidebarSections?: Partial<Record<Section, ComponentType>>;
  AuthView?: ComponentType<{ tab: FolderTab | CollectionTab }>;
  socketViews?: SocketViews;
  RunResults?: RunResultsView;
  RunRequestList?: RunRequestListView;
  treeMarks?: TreeMarkView[];
}

export const FeatureSlotsContext = createContext<FeatureSlots>({ settingsPages: [], tabBarItems: [] });
export const useSettingsPages = () => useContext(FeatureSlotsContext).settingsPages;
// The tab bar draws these at its end (the "Update" button, ...).
export const useTabBarItems = () => useContext(FeatureSlotsContext).tabBarItems;
// The activity bar draws these above its Settings button (the console's).
export const useActivityItems = () => useContext(FeatureSlotsContext).activityItems ?? [];
export const useRequestView = () => useContext(FeatureSlotsContext).RequestView;
export const useResponseView = () => useContext(FeatureSlotsContext).ResponseView;
export const useRequestActions = () => useContext(FeatureSlotsContext).requestActions ?? [];
// Runs a command some feature answers ("send", "save"...); false when none does.
export const useRunCommand = () => useContext(FeatureSlotsContext).runCommand ?? (() => false);
// The view of a tab that is not a request (an environment's editor...), when a feature has one.
export const useTabViews = () => useContext(FeatureSlotsContext).tabViews ?? {};
// Panels other features add to the collection tab, and the variables table.
export const useCollectionPanels = () => useContext(FeatureSlotsContext).collectionPanels ?? [];
// What other features add to a collection's menu in the tree.
export const useCollectionMenuItems = () => useContext(FeatureSlotsContext).collectionMenuItems ?? [];
export const useVariablesTable = () => useContext(FeatureSlotsContext).VariablesTable;
export const useDeleteNode = () => useContext(FeatureSlotsContext).deleteNode;
// What other features add to a response (compare, examples, the JSONPath filter...).
export const useResponseBarItems = () => useContext(FeatureSlotsContext).responseBarItems ?? [];
export const useBodyToolItems = () => useContext(FeatureSlotsContext).bodyToolItems ?? [];
export const useEmptyResponseItems = () => useContext(FeatureSlotsContext).emptyResponseItems ?? [];
export const useBodyFilter = () => useContext(FeatureSlotsContext).BodyFilter;
export const useResponseCovers = () => useContext(FeatureSlotsContext).responseCovers ?? [];
export const useSidebarSections = () => useContext(FeatureSlotsContext).sidebarSections ?? {};
// The auth editor of a folder or collection tab, edited in the tab's draft (the request editor's).
export const useAuthView = () => useContext(FeatureSlotsContext).AuthView;
// The WebSocket request's URL bar, message panel and log (the live sessions' feature).
export const useSocketViews = () => useContext(FeatureSlotsContext).socketViews ?? {};
export const useRunResults = () => useContext(FeatureSlotsContext).RunResults;
export const useRunRequestList = () => useContext(FeatureSlotsContext).RunRequestList;
// What other features mark on the tree's collection and folder rows (a schedule's clock).
export const useTreeMarks = () => useContext(FeatureSlotsContext).treeMarks ?? [];
export const useCodeGenerators = () => useContext(FeatureSlotsContext).codeGenerators ?? [];
