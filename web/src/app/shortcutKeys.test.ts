import { describe, expect, it } from "vitest";
import { dropRepeats, shortcutCommand } from "./shortcutKeys";

const key = (code: string, mods: Partial<Record<"ctrlKey" | "metaKey" | "shiftKey" | "altKey", boolean>> = {}) => ({ code, ctrlKey: false, metaKey: false, shiftKey: false, altKey: false, ...mods });

describe("shortcut keys", () => {
  const cases: [ReturnType<typeof key>, boolean, string | null][] = [
    [key("Enter", { ctrlKey: true }), false, "send"],
    [key("Enter", { ctrlKey: true, altKey: true }), false, "send_and_save"],
    [key("Enter", { ctrlKey: true, shiftKey: true }), false, null],
    [key("Enter"), false, null],
    [key("Enter", { metaKey: true }), true, "send"],
    [key("Enter", { ctrlKey: true }), true, null],
  ];
  for (const [event, mac, command] of cases) {
    it(`${JSON.stringify(event)} on ${mac ? "macOS" : "Linux"}`, () => expect(shortcutCommand(event, mac)).toBe(command));
  }

  it("drops the same command coming the other way within 500 ms, not another one, a later one or one that came the same way", () => {
    let now = 0;
    const once = dropRepeats(500, () => now);
    expect(once("send", "key")).toBe(true);
    now = 300;
    expect(once("send", "menu")).toBe(false);
    expect(once("save", "menu")).toBe(true);
    now = 900;
    expect(once("send", "key")).toBe(true);
    now = 1000;
    expect(once("send", "key")).toBe(true);
    now = 1100;
    expect(once("settings", "menu")).toBe(true);
    expect(once("settings", "menu")).toBe(true);
  });
});
