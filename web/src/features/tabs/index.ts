export { tabsFeature } from "./feature";
