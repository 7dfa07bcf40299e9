export { collectionTabsFeature } from "./feature";
