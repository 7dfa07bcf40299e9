// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { resetAllStores } from "../stores/store";
import { useUi } from "../stores/ui";
import { ConfirmLayer, placeMenu, PromptLayer, Toasts } from "./Layers";

beforeEach(() => resetAllStores());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const buttons = [
  { label: "Keep", value: "keep" },
  { label: "Cancel", value: "cancel" },
  { label: "Delete", value: "delete", kind: "danger" as const },
];

describe("confirmations", () => {
  it("answers the chosen button, and Escape answers the cancel button", async () => {
    render(<ConfirmLayer />);
    let answer = useUi.getState().confirmWith({ title: "Delete?", message: "Gone for good.", buttons });
    fireEvent.click(await screen.findByRole("button", { name: "Delete" }));
    await expect(answer).resolves.toBe("delete");

    act(() => void (answer = useUi.getState().confirmWith({ title: "Delete?", message: "Gone", buttons })));
    expect(document.activeElement?.textContent).toBe("Delete");
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
    await expect(answer).resolves.toBe("cancel");
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("answers the first button when there is no cancel one", async () => {
    render(<ConfirmLayer />);
    let answer!: Promise<string>;
    act(() => void (answer = useUi.getState().confirmWith({ title: "T", message: "M", buttons: [{ label: "A", value: "a" }, { label: "B", value: "b" }] })));
    fireEvent.mouseDown(document.querySelector(".dialog-backdrop")!);
    await expect(answer).resolves.toBe("a");
  });
});

describe("prompts", () => {
  it("refuses a blank name and confirms with Enter", async () => {
    render(<PromptLayer />);
    let answer!: Promise<string | null>;
    act(() => void (answer = useUi.getState().promptFor({ title: "Rename", value: "  " })));
    const ok = screen.getByRole("button", { name: "OK" });
    expect(ok).toHaveProperty("disabled", true);
    const field = screen.getByRole("textbox");
    fireEvent.change(field, { target: { value: "Users" } });
    fireEvent.keyDown(field, { key: "Enter" });
    await expect(answer).resolves.toBe("Users");
  });
});

describe("toasts", () => {
  it("keeps four at most and lets errors stay longer than notices", () => {
    vi.useFakeTimers();
    render(<Toasts />);
    act(() => {
      for (const text of ["one", "two", "three", "four"]) useUi.getState().toast(text);
      useUi.getState().toast("five", "error");
    });
    expect(screen.getAllByTestId("toast").map((toast) => toast.textContent)).toEqual(["two", "three", "four", "five"]);
    act(() => void vi.advanceTimersByTime(3300));
    expect(screen.getAllByTestId("toast").map((toast) => toast.textContent)).toEqual(["five"]);
    act(() => void vi.advanceTimersByTime(2800));
    expect(screen.queryAllByTestId("toast")).toHaveLength(0);
  });
});

describe("menu placement", () => {
  const view = { width: 800, height: 600 };
  const cases = [
    { name: "fits where asked", menu: { x: 100, y: 100 }, place: { left: 100, top: 100 } },
    { name: "opens above near the bottom", menu: { x: 100, y: 550 }, place: { left: 100, top: 350 } },
    { name: "moves left near the right edge", menu: { x: 750, y: 100 }, place: { left: 592, top: 100 } },
    { name: "a right-aligned menu ends at x", menu: { x: 400, y: 100, align: "right" as const }, place: { left: 200, top: 100 } },
    { name: "never closer than 8 pixels", menu: { x: 2, y: 2 }, place: { left: 8, top: 8 } },
  ];
  for (const { name, menu, place } of cases) {
    it(name, () => expect(placeMenu({ ...menu, items: [] }, 200, 200, view)).toEqual(place));
  }
});
