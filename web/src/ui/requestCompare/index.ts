// The request comparison view, shared by the import's merge review and the duplicates.
export { RequestComparison, type ComparedSide } from "./RequestComparison";
export { useStoredRequests, type StoredRequests } from "./records";
export { compareSections, normaliseText, type Section, type SectionView } from "./sections";
export { diffLines, type DiffLine } from "./lines";
export { maskedIf, maskedUrl, maskedValue, maskLine } from "./masking";
