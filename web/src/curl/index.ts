// cURL command lines pasted into a request.
export { isCurlCommand, parseCurl } from "./parse";
export { tokenize } from "./tokens";
export { withPastedCurl } from "./paste";
