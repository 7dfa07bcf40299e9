import "./timings.css";
export { ConnectionLog, TimingRows } from "./TimingRows";
export { timelinePhases, timingPhases, type Phase } from "./timeline";
