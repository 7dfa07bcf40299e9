import "./timings.css";
export { ConnectionLog, TimingRows } from "./TimingRows";
export { timelinePhases, type Phase } from "./timeline";
