// `useTabs` and the tab operations every part of the page reaches tabs through.
export { useTabs, activeTab, isDirty } from "./store";
export type { TabsState } from "./store";
export type { Tab, RequestTab, CollectionTab, FolderTab, EnvironmentTab, DocsTab, TargetTab } from "./model/tab";
export { shortMethod } from "./model/tab";
export { openRequest, openFolder, openCollection, openDocs, openEnvironment, openTargetTab, openMock, newRequest, editDraft, patchTab } from "./opening";
export { saveTab, closeTab, closeTabs, saveRequestDialog } from "./saving";
export { restoreTabsAtStart } from "./keeping";
export { refreshAfterSync } from "./refreshing";
export { takeFromDisk } from "./disk";
export { defaultRequestData, normaliseRequest } from "./requestDocument";
export type { TabResponse, ScriptReport, TestResult, ConsoleLine, ScriptError, ScriptNotice, Visualization } from "./model/response";
export { emptyReport, mergeReports } from "./model/response";
