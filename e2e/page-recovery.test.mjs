// The window's web process killed as an out-of-memory kill would end it: the window
// loads its page again in a new web process and draws it (the WebDriver session
// ends with the process it drove, so the window is read from the screen).
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";
import { after, describe, it } from "node:test";
import { useWindow } from "./webdriver.mjs";

const app = useWindow("recovery");

function parentOf(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    return { name: stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")")), parent: Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]) };
  } catch {
    return null;
  }
}

// The web processes of the program this test's driver started.
function webProcesses() {
  const driver = app.driver.child.pid;
  return readdirSync("/proc")
    .filter((entry) => /^\d+$/.test(entry))
    .filter((pid) => {
      const own = parentOf(pid);
      if (own?.name !== "WebKitWebProces") return false;
      return parentOf(own.parent)?.parent === driver;
    })
    .map(Number);
}

// The driver loses the program with the web process it drove: the program is ended here.
let program = 0;
after(() => {
  if (program && parentOf(program)) process.kill(program, "SIGTERM");
});

// The colours in the middle of the screen: one for a blank page, many for a drawn one.
const coloursDrawn = () => Number(execFileSync("sh", ["-c", "import -window root -crop 600x300+300+300 png:- | identify -format %k -"], { encoding: "utf8" }));

describe("when the web process dies", () => {
  it("loads the page again in a new web process and draws it", async () => {
    const session = app.session;
    await session.click("[data-testid=tab-new]");
    const field = await session.find("css selector", "[data-testid=request-url]");
    await session.request("POST", `/element/${field}/click`, {});
    await session.request("POST", `/element/${field}/value`, { text: "http://127.0.0.1:9/kept-draft" });
    await session.until("the draft kept", async () => ((await app.call("kv_get", { key: "tabs" })) ?? "").includes("kept-draft"));
    const [pid] = webProcesses();
    assert.ok(pid, "the window's web process");
    program = parentOf(pid).parent;
    assert.ok(coloursDrawn() > 20, "the window is drawn before");
    process.kill(pid, "SIGKILL");
    await session.until("a new web process", async () => webProcesses().some((other) => other !== pid), 30_000);
    await session.until("the page drawn again", async () => coloursDrawn() > 20, 30_000);
  });
});
