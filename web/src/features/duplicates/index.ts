export { duplicatesFeature } from "./feature";
