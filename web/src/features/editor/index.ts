export { editorFeature } from "./feature";
