import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { commandTable, shellArgs, shellCommandTable } from "./contract";

const coreSource = fileURLToPath(new URL("../../../src", import.meta.url));
const shellSource = join(coreSource, "shell", "gtk");

// Every command the core registers with the argument keys it declares: the
// `table.add("name", mode, {"key", ...}, handler)` calls (and their
// `add_deferred` kind) of its register_* functions. The core refuses to read a
// key its command did not declare, so these lists are what the bodies read.
// The shell's automation commands serve only the tests.
export function registeredCommands(): Map<string, string[]> {
  const commands = new Map<string, string[]>();
  const walk = (dir: string) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) walk(path);
      else if (entry.name.endsWith(".cpp") && !entry.name.startsWith("automation_")) {
        const source = readFileSync(path, "utf8");
        for (const match of source.matchAll(/table\.add(?:_[a-z]+)?\(\s*"([a-z_]+)",([^;]*?)\{([^}]*)\}/g)) {
          commands.set(match[1], [...match[3].matchAll(/"([A-Za-z_][A-Za-z0-9_]*)"/g)].map((key) => key[1]));
        }
        const calls = [...source.matchAll(/table\.add(?:_[a-z]+)?\(\s*"([a-z_]+)"/g)].map((call) => call[1]);
        for (const name of calls) if (!commands.has(name)) throw new Error(`${path}: ${name} declares no argument keys`);
      }
    }
  };
  walk(coreSource);
  return commands;
}

// What one side has and the other lacks, for each command both know.
function keyDrift(core: Map<string, string[]>): Record<string, { missingInPage: string[]; unknownToCore: string[] }> {
  const drift: Record<string, { missingInPage: string[]; unknownToCore: string[] }> = {};
  for (const [name, entry] of Object.entries(commandTable)) {
    const coreKeys = core.get(name);
    if (!coreKeys) continue;
    const pageKeys: readonly string[] = entry.keys;
    const missingInPage = coreKeys.filter((key) => !pageKeys.includes(key));
    const unknownToCore = pageKeys.filter((key) => !coreKeys.includes(key));
    if (missingInPage.length || unknownToCore.length) drift[name] = { missingInPage, unknownToCore };
  }
  return drift;
}

// The keys the shell reads for each of its commands: the window commands' own
// functions (`args.find("key")`), and the file dialogs' options, of which some
// only the open dialog reads.
function shellReads(): Record<string, string[]> {
  const windowCommands = readFileSync(join(shellSource, "window_commands.cpp"), "utf8");
  const bodies = new Map<string, string>();
  for (const match of windowCommands.matchAll(/^void ([a-z_]+)\(ShellWindow& window[^)]*\)\s*\{([\s\S]*?)^\}/gm)) bodies.set(match[1], match[2]);
  const dialogs = readFileSync(join(shellSource, "native_dialogs.cpp"), "utf8");
  const dialogKeys = [...dialogs.matchAll(/(?:_option\(options, |options\.find\()"([A-Za-z]+)"/g)].map((match) => match[1]);
  const openOnly = [...dialogs.matchAll(/FileDialogKind::Open && [a-z_]+\(options, "([A-Za-z]+)"/g)].map((match) => match[1]);
  const reads: Record<string, string[]> = {};
  for (const name of Object.keys(shellCommandTable)) {
    const [area, command] = name.slice("plugin:".length).split("|");
    if (area === "dialog") reads[name] = dialogKeys.filter((key) => command === "open" || !openOnly.includes(key));
    else reads[name] = [...(bodies.get(command) ?? "").matchAll(/args\.find\("([A-Za-z]+)"\)/g)].map((match) => match[1]);
  }
  return reads;
}

describe("the shell commands in the contract", () => {
  it("name exactly the shell commands the page is granted", () => {
    const granted = readFileSync(join(shellSource, "shell_permissions.cpp"), "utf8");
    const names = [...granted.matchAll(/"(plugin:[a-z-]+\|[a-z_]+)"/g)].map((match) => match[1]).sort();
    expect(names).toEqual(Object.keys(shellCommandTable).sort());
  });

  it("send each the keys the shell reads", () => {
    const reads = shellReads();
    expect(Object.values(reads).flat().length).toBeGreaterThan(5);
    const page = Object.fromEntries(Object.entries(shellCommandTable).map(([name, entry]) => [name, [...entry.keys].sort()]));
    expect(Object.fromEntries(Object.entries(reads).map(([name, keys]) => [name, [...keys].sort()]))).toEqual(page);
  });

  it("send only the command's keys", () => {
    expect(shellArgs("plugin:dialog|save", { title: "Save", multiple: true, defaultPath: undefined })).toEqual({ title: "Save" });
    expect(shellArgs("plugin:webview|set_zoom", { factor: 1.5 })).toEqual({ factor: 1.5 });
  });
});

describe("the contract", () => {
  it("names exactly the commands the core registers", () => {
    const core = [...registeredCommands().keys()].sort();
    const page = Object.keys(commandTable).sort();
    expect(core.length).toBeGreaterThan(50);
    expect({ missingInPage: core.filter((name) => !page.includes(name)), unknownToCore: page.filter((name) => !core.includes(name)) }).toEqual({
      missingInPage: [],
      unknownToCore: [],
    });
  });

  it("sends every command the argument keys the core declares, and no other", () => {
    const core = registeredCommands();
    expect([...core.values()].flat().length).toBeGreaterThan(100);
    expect(keyDrift(core)).toEqual({});
  });

  it("notices a key renamed on either side", () => {
    const core = registeredCommands();
    const renamed = new Map(core);
    renamed.set("kv_set", ["key", "text"]);
    expect(keyDrift(renamed)).toEqual({ kv_set: { missingInPage: ["text"], unknownToCore: ["value"] } });
  });

  it("gives every command its own member", () => {
    const members = Object.values(commandTable).map((entry) => entry.member);
    expect(new Set(members).size).toBe(members.length);
  });
});
