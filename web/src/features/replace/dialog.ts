// The ui store's name of the "Find and replace" dialog.
export const replaceDialog = "replace";
