// @vitest-environment jsdom
// The tree's clock of a schedule: only for an enabled run schedule of exactly that
// collection or folder, titled by its interval, its run going now or its last failure.
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { resetAllStores } from "../../stores/store";
import { ScheduleMark } from "./ScheduleMark";
import { readSchedule, type Schedule, type ScheduledRun } from "./schedule";
import { useSchedules } from "./store";

beforeEach(() => resetAllStores());
afterEach(() => cleanup());

const schedule = (patch: Partial<Schedule>): Schedule => ({ ...readSchedule({ id: "s", collectionId: "c1", folderId: null, createdAt: 1, data: { enabled: true, every: 30 } }), ...patch });
const run = (startedAt: number, outcome: string): ScheduledRun => ({ id: String(startedAt), scheduleId: "s", startedAt, summary: { outcome } });

function markOf(target: { collectionId: string; folderId: string | null }) {
  render(<ScheduleMark {...target} />);
  return screen.queryByTestId("schedule-mark")?.getAttribute("title") ?? null;
}

describe("the schedule mark", () => {
  it.each([
    ["a collection's enabled schedule", schedule({}), [], null, { collectionId: "c1", folderId: null }, "Every 30 minutes"],
    ["not on a folder of that collection", schedule({}), [], null, { collectionId: "c1", folderId: "f1" }, null],
    ["a folder's schedule on that folder only", schedule({ folderId: "f1" }), [], null, { collectionId: "c1", folderId: "f1" }, "Every 30 minutes"],
    ["not on the collection of a folder's schedule", schedule({ folderId: "f1" }), [], null, { collectionId: "c1", folderId: null }, null],
    ["none for a schedule that is off", schedule({ enabled: false }), [], null, { collectionId: "c1", folderId: null }, null],
    ["none for a load schedule", schedule({ kind: "load" }), [], null, { collectionId: "c1", folderId: null }, null],
    ["the run going now", schedule({}), [run(2, "failed")], "s", { collectionId: "c1", folderId: null }, "Every 30 minutes · running now"],
    ["the newest decisive run failed", schedule({}), [run(3, "stopped"), run(2, "failed"), run(1, "passed")], null, { collectionId: "c1", folderId: null }, "Every 30 minutes · the last run failed"],
    ["the newest decisive run passed", schedule({}), [run(3, "stopped"), run(2, "passed"), run(1, "failed")], null, { collectionId: "c1", folderId: null }, "Every 30 minutes"],
  ])("%s", (_, given, runs, running, target, title) => {
    useSchedules.getState().set({ schedules: { s: given }, runs: { s: runs }, running });
    expect(markOf(target)).toBe(title);
  });
});
