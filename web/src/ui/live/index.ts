// The growing lists of streams and sockets, with their search field.
import "./live.css";
export { LiveList } from "./LiveList";
export { SearchField } from "./SearchField";
export { firstLine, reindented } from "./reindent";
