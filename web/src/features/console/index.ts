export { consoleFeature } from "./feature";
