import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { commandTable } from "./contract";

const coreSource = fileURLToPath(new URL("../../../src", import.meta.url));

// Every command the core registers: the `table.add("name", ...)` calls (and their
// `add_deferred` kind) of its
// register_* functions. The shell's automation commands serve only the tests.
function registeredCommands(): string[] {
  const names: string[] = [];
  const walk = (dir: string) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) walk(path);
      else if (entry.name.endsWith(".cpp") && !entry.name.startsWith("automation_")) {
        for (const match of readFileSync(path, "utf8").matchAll(/table\.add(?:_[a-z]+)?\(\s*"([a-z_]+)"/g)) names.push(match[1]);
      }
    }
  };
  walk(coreSource);
  return names.sort();
}

describe("the contract", () => {
  it("names exactly the commands the core registers", () => {
    const core = registeredCommands();
    const page = Object.keys(commandTable).sort();
    expect(core.length).toBeGreaterThan(50);
    expect({ missingInPage: core.filter((name) => !page.includes(name)), unknownToCore: page.filter((name) => !core.includes(name)) }).toEqual({
      missingInPage: [],
      unknownToCore: [],
    });
  });

  it("gives every command its own member", () => {
    const members = Object.values(commandTable).map((entry) => entry.member);
    expect(new Set(members).size).toBe(members.length);
  });
});
