// Request documents, their building into the wire request, and the URL's parts.
export * from "./document";
export { buildRequest, type Resolve } from "./build";
export { buildForTab, buildOptions } from "./forTab";
export type { BuiltRequest, WireRequest, OutBody, MultipartPart, HttpOptions, AutoHeader, BuildOptions } from "./built";
export { authChainOf } from "./chains";
export { effectiveAuth, authLabel, type AuthLink, type EffectiveAuth } from "./auth";
export { urlProblem } from "./urlProblem";
export { buildScriptRequest, type SimpleRequest } from "./scriptRequest";
export { normalizeUrl } from "./normalizeUrl";
export { stripJsonComments } from "./jsonComments";
export { splitUrl, joinUrl, paramsFromUrl, mergeParams, queryText, setQuery, pathVariableNames, syncPathVariables, fillPathVariables } from "./urlParts";
