import { describe, expect, it } from "vitest";
import { keyAction, menuAllowed } from "./keyHandling";

type Mods = Partial<Record<"ctrlKey" | "metaKey" | "shiftKey" | "altKey", boolean>>;
const key = (code: string, mods: Mods = {}) => ({ code, ctrlKey: false, metaKey: false, shiftKey: false, altKey: false, ...mods });
const ctrl = (code: string, mods: Mods = {}) => key(code, { ctrlKey: true, ...mods });
const calm = { modalOpen: false, paletteOpen: false, tabCount: 3, mac: false };

describe("what a key press does", () => {
  it.each([
    ["Ctrl+Tab", ctrl("Tab"), calm, { kind: "cycle", step: 1 }],
    ["Ctrl+Shift+Tab", ctrl("Tab", { shiftKey: true }), calm, { kind: "cycle", step: -1 }],
    ["Ctrl+Tab in a dialog", ctrl("Tab"), { ...calm, modalOpen: true }, null],
    ["Ctrl+Alt+Tab", ctrl("Tab", { altKey: true }), calm, null],
    ["Ctrl+Tab on macOS is still Ctrl", ctrl("Tab"), { ...calm, mac: true }, { kind: "cycle", step: 1 }],
    ["mod+9 with three tabs", ctrl("Digit9"), calm, { kind: "tab", index: 2 }],
    ["mod+2", ctrl("Digit2"), calm, { kind: "tab", index: 1 }],
    ["mod+4 with three tabs", ctrl("Digit4"), calm, null],
    ["mod+Shift+1", ctrl("Digit1", { shiftKey: true }), calm, null],
    ["mod+1 in a dialog", ctrl("Digit1"), { ...calm, modalOpen: true }, null],
    ["mod+S", ctrl("KeyS"), calm, { kind: "command", id: "save" }],
    ["mod+S in a dialog", ctrl("KeyS"), { ...calm, modalOpen: true }, null],
    ["mod+S over the palette", ctrl("KeyS"), { ...calm, paletteOpen: true }, null],
    ["mod+= in a dialog", ctrl("Equal"), { ...calm, modalOpen: true }, { kind: "command", id: "zoom_in" }],
    ["mod+K in a dialog", ctrl("KeyK"), { ...calm, modalOpen: true }, { kind: "command", id: "search" }],
    ["mod+P over the palette", ctrl("KeyP"), { ...calm, paletteOpen: true }, { kind: "command", id: "search" }],
    ["S alone", key("KeyS"), calm, null],
    ["mod+0 is zoom, not a tab", ctrl("Digit0"), calm, { kind: "command", id: "zoom_reset" }],
    ["Command+S on macOS", key("KeyS", { metaKey: true }), { ...calm, mac: true }, { kind: "command", id: "save" }],
  ])("%s", (_case, event, context, action) => {
    expect(keyAction(event, context)).toEqual(action);
  });

  it("lets menu choices through a dialog only for settings and zoom", () => {
    expect([menuAllowed("save", true), menuAllowed("settings", true), menuAllowed("zoom_out", true), menuAllowed("save", false)]).toEqual([false, true, true, true]);
  });
});
