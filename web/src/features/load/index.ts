// Load tests: saved settings of a collection or folder and the plan made of them.
export * from "./settings";
export { loadShape, peakUsers, passLimit, type Point } from "./shape";
export { parseStatusCodes, type StatusRange } from "./statusCodes";
export { validateLoadSettings, validateRules } from "./validation";
export { checksAsSent, valuesAsSent, type CheckSpec, type ExtractSpec } from "./checks";
export { buildLoadPlan, type LoadPlan, type LoadRequest, type GroupSpec, type ScenarioSpec, type Target, type PlanParts } from "./plan";
export { transactionSpecs, scenarioSpecs, loadHosts, restoreBraces, type HostCount, type FolderView } from "./preparation";
export { loadFeature } from "./feature";
export { useLoadTests, loadSettingsOf, loadTestsKey, type LoadTarget } from "./store";
export { evaluateConditions, metricValue, metricLabel, metricUnit, metricValueText, conditionText, checkText, defaultBound, type StatsSummary, type ConditionResult } from "./conditions";
export { isLoadSettingsShape } from "./shapeCheck";
