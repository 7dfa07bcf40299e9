// @vitest-environment jsdom
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { resetAllStores } from "../stores/store";
import { useUi } from "../stores/ui";
import { dialogShown, lazyDialog, lazyView } from "./lazyView";

beforeEach(() => resetAllStores());
afterEach(() => cleanup());

// A module that arrives when the test says so, counting how often it was asked for.
function slowModule() {
  const module = { asked: 0, arrive: () => {} };
  const load = () => {
    module.asked += 1;
    return new Promise<() => React.ReactElement>((resolve) => (module.arrive = () => resolve(() => <p data-testid="loaded-dialog">Dialog</p>)));
  };
  return { module, load };
}

describe("a dialog loaded on first use", () => {
  it("fetches nothing while closed, shows a loading state until its chunk arrives, then the dialog", async () => {
    const { module, load } = slowModule();
    const Dialog = lazyDialog(dialogShown("sample"), load);
    render(<Dialog />);
    expect(module.asked).toBe(0);
    expect(screen.queryByTestId("view-loading")).toBeNull();

    act(() => useUi.getState().openDialog("sample", true));
    expect(screen.getByTestId("view-loading").getAttribute("role")).toBe("progressbar");
    await act(async () => module.arrive());
    expect(await screen.findByTestId("loaded-dialog")).toBeTruthy();
    expect(screen.queryByTestId("view-loading")).toBeNull();

    act(() => useUi.getState().closeDialog("sample"));
    expect(screen.queryByTestId("loaded-dialog")).toBeNull();
    act(() => useUi.getState().openDialog("sample", true));
    expect(screen.getByTestId("loaded-dialog")).toBeTruthy();
    expect(module.asked).toBe(1);
  });
});

describe("a view loaded before it is drawn", () => {
  it("shows at once, without the loading state", async () => {
    const { module, load } = slowModule();
    const View = lazyView(load);
    const preloaded = View.preload();
    module.arrive();
    await preloaded;
    render(<View />);
    expect(screen.getByTestId("loaded-dialog")).toBeTruthy();
    expect(screen.queryByTestId("view-loading")).toBeNull();
  });
});
