import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";

const pageSource = fileURLToPath(new URL("..", import.meta.url));
const grantTable = fileURLToPath(new URL("../../../src/shell/gtk/shell_permissions.cpp", import.meta.url));
const shellName = /"(plugin:[a-z-]+\|[a-z_]+)"/g;

// The shell commands the page's own code calls; the preview answers them but calls none.
function calledByThePage(): string[] {
  const names = new Set<string>();
  const walk = (dir: string) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) {
        if (entry.name !== "preview") walk(path);
      } else if (/\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name)) {
        const code = readFileSync(path, "utf8").replace(/^\s*\/\/.*$/gm, "");
        for (const match of code.matchAll(shellName)) names.add(match[1]);
      }
    }
  };
  walk(pageSource);
  return [...names].sort();
}

describe("the page's shell permissions", () => {
  it("grant exactly the shell commands the page calls", () => {
    const granted = [...readFileSync(grantTable, "utf8").matchAll(shellName)].map((match) => match[1]).sort();
    expect(granted.length).toBeGreaterThan(0);
    expect(granted).toEqual(calledByThePage());
  });
});
