// @vitest-environment jsdom
// A view that throws while it draws (a test result whose name is an object) fails in its
// own place: the views beside it stay, and the view draws again once its key changes.
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { TestsPanel } from "./TestsPanel";
import { emptyReport, type ScriptReport } from "../../../stores/tabs";
import { ViewBoundary } from "../../../ui/ViewBoundary";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const report = (name: unknown): ScriptReport => ({ ...emptyReport(), tests: [{ name: name as string, source: "Request", status: "passed" }] });

function Window({ name, tab }: { name: unknown; tab: string }) {
  return (
    <>
      <ViewBoundary name="response" resetKey={tab}>
        <TestsPanel report={report(name)} />
      </ViewBoundary>
      <p>the request editor</p>
    </>
  );
}

describe("a view's failure", () => {
  it("stays in that view, and the view draws again for the next key", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const { rerender } = render(<Window name={{ html: "<b>x</b>" }} tab="a" />);
    expect(screen.getByText("the request editor")).toBeTruthy();
    expect(screen.getByRole("alert").dataset.view).toBe("response");
    rerender(<Window name="status is 200" tab="b" />);
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.getByText("status is 200", { exact: false })).toBeTruthy();
  });
});
