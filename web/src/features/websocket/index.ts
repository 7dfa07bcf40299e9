export { websocketFeature } from "./feature";
