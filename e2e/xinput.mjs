// Real X input into the program's window with xdotool: keys and the mouse go
// through the X server and GTK as a user's do, not through WebDriver's actions.
import { execFileSync } from "node:child_process";

export function xdotool(...args) {
  return execFileSync("xdotool", args, { encoding: "utf8" }).trim();
}

// Several commands in one xdotool run, one a line, so nothing waits between them.
function xdotoolScript(lines) {
  execFileSync("xdotool", ["-"], { input: lines.join("\n") + "\n", encoding: "utf8" });
}

// The program's top-level window, given the X input focus, and how to reach a
// point of the page in it.
export class XWindow {
  static async find(session, title = "Larkspire") {
    const id = await session.until(`the X window "${title}"`, async () => {
      try {
        return xdotool("search", "--onlyvisible", "--name", `^${title}$`).split("\n")[0];
      } catch {
        return null;
      }
    });
    const window = new XWindow(session, id);
    await window.focus();
    await window.calibrate();
    return window;
  }

  constructor(session, id) {
    this.session = session;
    this.id = id;
    this.offset = { x: 0, y: 0 };
  }

  // The keyboard goes to the focused X window; without a window manager nobody else sets it.
  async focus() {
    xdotool("windowfocus", this.id);
    await this.session.until("the X input focus on the window", async () => xdotool("getwindowfocus") === this.id || xdotool("getwindowfocus", "-f") === this.id);
  }

  // Where the page's (0, 0) is on the screen: the pointer is moved onto the window and
  // the page tells where it saw it.
  async calibrate() {
    await this.session.execute(`window.__pointerSeen = null;
      addEventListener("mousemove", (event) => (window.__pointerSeen = { x: event.clientX, y: event.clientY }), { once: true });`);
    const geometry = Object.fromEntries(
      xdotool("getwindowgeometry", "--shell", this.id)
        .split("\n")
        .map((line) => line.split("="))
        .map(([key, value]) => [key, Number(value)]),
    );
    const screen = { x: geometry.X + Math.round(geometry.WIDTH / 2), y: geometry.Y + Math.round(geometry.HEIGHT / 2) };
    xdotool("mousemove", String(screen.x), String(screen.y));
    const seen = await this.session.until("the page to see the pointer", async () => {
      const point = await this.session.execute("return window.__pointerSeen");
      if (point) return point;
      // A move the page missed while its listener was not there yet: nudge again.
      xdotool("mousemove_relative", "--", "1", "0");
      return null;
    });
    this.offset = { x: screen.x - seen.x, y: screen.y - seen.y };
  }

  // The centre of the element (a CSS selector), in screen coordinates.
  async centreOf(selector, index = 0) {
    const rect = await this.session.execute(
      `const element = document.querySelectorAll(arguments[0])[arguments[1]];
       if (!element) return null;
       const { x, y, width, height } = element.getBoundingClientRect();
       return { x: x + width / 2, y: y + height / 2 };`,
      [selector, index],
    );
    if (!rect) throw new Error(`no element ${selector} [${index}]`);
    return { x: Math.round(rect.x + this.offset.x), y: Math.round(rect.y + this.offset.y) };
  }

  async moveTo(selector, index = 0) {
    const point = await this.centreOf(selector, index);
    xdotool("mousemove", String(point.x), String(point.y));
  }

  async click(selector, index = 0) {
    await this.moveTo(selector, index);
    xdotool("click", "1");
  }

  // Scroll wheel clicks: X buttons 4 (up) and 5 (down).
  wheel(direction, clicks) {
    xdotool("click", "--repeat", String(clicks), "--delay", "20", direction === "up" ? "4" : "5");
  }

  // Types the text with the given delay between keys (milliseconds), then presses the keys.
  type(text, { delayMs = 12, then = [] } = {}) {
    if (!/^[A-Za-z0-9]*$/.test(text)) throw new Error("type letters and digits only");
    const lines = text === "" ? [] : [`type --delay ${delayMs} ${text}`];
    for (const key of then) lines.push(`key --delay 0 ${key}`);
    xdotoolScript(lines);
  }

  key(...keys) {
    xdotool("key", ...keys);
  }
}
