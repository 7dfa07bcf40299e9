// The request comparison view, shared by the import's merge review and the duplicates,
// and the masking that every comparison of requests shows credentials with.
export { RequestComparison, type ComparedSide } from "./RequestComparison";
export { useStoredRequests, type StoredRequests } from "./records";
export { maskedUrl, maskedValue, maskLine } from "./masking";
