// What a feature area hands to the application root. The root mounts its views
// and dialogs, runs its start-up steps in order and routes native menu commands.
import type { ComponentType, ReactNode } from "react";
import type { ResponseMeta, Variable } from "../core/contract";
import type { BuiltRequest } from "../requests/built";
import type { RunItem, RunRecord } from "../runs";
import type { SettingsTab } from "../stores/settings";
import type { MenuItem, Section } from "../stores/ui";
import type { CollectionTab, FolderTab, RequestTab, Tab } from "../stores/tabs";

export interface SettingsPage {
  id: SettingsTab;
  // A text key, shown through `t`.
  label: string;
  Page: ComponentType;
}

// A panel of the collection tab that another feature draws (Duplicates, Versions...),
// in its place by `order` among the tab's own panels.
export interface CollectionPanel {
  id: string;
  // A text key, shown through `t`.
  label: string;
  order: number;
  Panel: ComponentType<{ collectionId: string }>;
  // The panel's badge (shown when not 0) and whether the panel shows at all.
  useBadge?: (collectionId: string) => number;
  useShown?: (collectionId: string) => boolean;
}

export type CollectionMenuItems = (collectionId: string) => MenuItem[];

// A code generator of Copy as code: `syntax` names the code's language for a fenced block.
export interface CodeGenerator {
  id: string;
  label: string;
  syntax: string;
  generate(request: BuiltRequest): string;
}

// The variables table of an environment, which collection tabs use too (with their
// collection, whose scope then marks the references).
export type VariablesTableView = ComponentType<{ rows: Variable[]; onChange: (rows: Variable[]) => void; collectionId?: string | null }>;
// What a control beside a done response gets.
export interface ResponseToolProps {
  tab: RequestTab;
  meta: ResponseMeta;
}

// A filter of a JSON body: the body's identity and text; it tells what to show instead (null: the body).
export interface BodyFilterProps {
  tab: RequestTab;
  bodyKey: string;
  text: string | null;
  onFiltered: (text: string | null) => void;
}

// A view shown in place of a request's response view while `useCovering` says so.
export interface ResponseCover {
  useCovering: (tab: RequestTab) => boolean;
  View: ComponentType<{ tab: RequestTab }>;
}

// What a WebSocket request shows in place of the HTTP parts. The URL bar is told how to
// make the request an HTTP one again (after closing its connection).
export interface SocketViews {
  UrlBar?: ComponentType<{ tab: RequestTab; switchToHttp: () => void }>;
  MessagePanel?: ComponentType<{ tab: RequestTab }>;
  Log?: ComponentType<{ tab: RequestTab }>;
}

// The results of a collection run and its request list, which schedules show too.
export type RunResultsView = ComponentType<{ record: RunRecord; onSave?: () => void }>;
export type RunRequestListView = ComponentType<{ items: RunItem[]; skipped: Record<string, true>; disabled: boolean; onChange: (skipped: Record<string, true>) => void }>;
// A mark on a collection's or folder's row of the tree (a schedule's clock), drawn after its name.
export type TreeMarkView = ComponentType<{ collectionId: string; folderId: string | null }>;

export interface FeatureModule {
  name: string;
  // Start-up step 2, run beside the settings and the workspace (cookies, vault).
  load?: () => Promise<void>;
  // Start-up step 4, after the ui state (the tabs).
  restore?: () => Promise<void>;
  // Background services, started after the first render; not awaited.
  start?: () => void;
  // The sidebar slot and the main slot (tab bar and tab view); one feature each.
  Sidebar?: ComponentType;
  // The main slot shows `welcome` while nothing is open in it.
  Main?: ComponentType<{ welcome: ReactNode }>;
  // Mounted once at the root; each shows itself while its ui state says so.
  dialogs?: ComponentType[];
  settingsPages?: SettingsPage[];
  // Buttons drawn at the end of the tab bar (read there with `useTabBarItems`).
  tabBarItems?: ComponentType[];
  // The view of a request tab (the request editor); one feature.
  RequestView?: ComponentType<{ tab: RequestTab }>;
  // What a request view shows below or beside its editor (the response); one feature.
  ResponseView?: ComponentType<{ tab: RequestTab }>;
  // The panels of sidebar sections other than the collections and environments (history...).
  sidebarSections?: Partial<Record<Section, ComponentType>>;
  // Buttons in a done response's bar, and in its body's toolbar.
  responseBarItems?: ComponentType<ResponseToolProps>[];
  bodyToolItems?: ComponentType<ResponseToolProps>[];
  // What the response view shows before the first answer, below its hints.
  emptyResponseItems?: ComponentType<{ tab: RequestTab }>[];
  // The filter of JSON bodies; one feature.
  BodyFilter?: ComponentType<BodyFilterProps>;
  // Views that take the response view's place (a saved example, a comparison), first one showing wins.
  responseCovers?: ResponseCover[];
  // Controls at the end of a request's URL bar (Send, Cancel); when none, the view's own Send runs "send".
  requestActions?: ComponentType<{ tab: RequestTab }>[];
  // The auth editor that folder and collection tabs mount; one feature.
  AuthView?: ComponentType<{ tab: FolderTab | CollectionTab }>;
  // The WebSocket request's views; one feature.
  socketViews?: SocketViews;
  // Views of the other tab kinds (environment, docs...), by kind; one feature each.
  tabViews?: Partial<Record<Tab["kind"], ComponentType<{ tab: Tab }>>>;
  // Panels of the collection tab drawn by this feature.
  collectionPanels?: CollectionPanel[];
  // Entries of a collection row's context menu, after "Documentation".
  collectionMenuItems?: CollectionMenuItems;
  // The code generators, in their order; one feature.
  codeGenerators?: CodeGenerator[];
  // Deletes a collection, folder or request after its confirmation; one feature.
  deleteNode?: (id: string) => Promise<void>;
  // The variables table; one feature.
  VariablesTable?: VariablesTableView;
  RunResults?: RunResultsView;
  RunRequestList?: RunRequestListView;
  // Marks on the tree's collection and folder rows.
  treeMarks?: TreeMarkView[];
  // A panel below the main slot (the console); one feature.
  Panel?: ComponentType;
  // Buttons drawn in the activity bar, above its Settings button.
  activityItems?: ComponentType[];
  // Native menu item ids (and palette commands) this feature answers.
  menu?: Record<string, () => void>;
}
