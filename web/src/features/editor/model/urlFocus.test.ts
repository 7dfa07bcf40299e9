import { describe, expect, it } from "vitest";
import { urlFocusSignal } from "./urlFocus";

describe("the URL field's focus", () => {
  it.each([
    ["the active tab, at once", 1000, true, 1000, 1000],
    ["the active tab, 1.5 s later", 1000, true, 2500, 1000],
    ["the active tab, later than that", 1000, true, 2501, 0],
    ["another tab", 1000, false, 1000, 0],
    ["no request yet", 0, true, 10, 0],
  ])("%s", (_, focusUrl, active, now, signal) => {
    expect(urlFocusSignal(focusUrl, active, now)).toBe(signal);
  });
});
