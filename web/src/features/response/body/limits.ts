// Limits of the body view.
export const viewTextBytes = 41_943_040;
export const highlightChars = 3_145_728;
export const previewChars = 5_242_880;
export const variableSelectionChars = 20_000;
// A long line is drawn as rows of at most this many characters.
export const rowChars = 2_000;
