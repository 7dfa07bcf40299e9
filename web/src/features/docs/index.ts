export { docsFeature } from "./feature";
