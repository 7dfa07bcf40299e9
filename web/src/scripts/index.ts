// The script sandbox: `runScripts(job, options)` runs a job's scripts in a fresh
// worker and gives its `ScriptResult`; `cancelScripts(key)` ends a run at once.
export { runScripts, cancelScripts, scriptBudgetMs, scriptTotalMs, type RunOptions, type ScriptServices, type SandboxWorker } from "./host";
export { warmWorkers } from "./pool";
export { grantsOf, noGrants, domainAllowed, type ScriptGrants } from "./grants";
export { noticeText, placeLabel } from "./notices";
export type * from "./types";
