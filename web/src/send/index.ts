// The send flow of request tabs, shared by the tab's buttons and commands.
export { sendTab, cancelTab, saveResponseTo, proposedFileName } from "./sendTab";
export { collectionSaved, environmentSaved } from "./openTabs";
