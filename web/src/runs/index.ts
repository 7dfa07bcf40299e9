// Collection runs, shared by the runner tab, schedules, load-test phases and agents:
// one run per key, its steps, its summary and its results file.
export { startRun, cancelRun, isRunning, stepsPerIterationLimit, type RunTarget, type StartOptions } from "./engine";
export { listRunItems } from "./items";
export { registerAnswerCheck, type AnswerCheck, type AnswerCheckFinder } from "./answerCheck";
export { parseDataFile, DataFileError, rowVariables, type DataFile } from "./dataFile";
export { useRunner, type ScheduleHandover } from "./store";
export { summarizeRun, problemText, countsText, stepProblem, type RunSummary, type RunProblem } from "./summary";
export { saveRunResults, resultsDocument, resultsFileName, resultsTargetOf, type ResultsTarget } from "./results";
export * from "./types";
