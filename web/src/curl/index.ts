// cURL command lines pasted into a request.
export { isCurlCommand, parseCurl, readCurl, type PastedCurl } from "./parse";
export { tokenize } from "./tokens";
export { withPastedCurl } from "./paste";
