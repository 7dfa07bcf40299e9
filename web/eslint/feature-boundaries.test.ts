import { ESLint } from "eslint";
import { describe, expect, it } from "vitest";
import { layers } from "./feature-boundaries.js";

const eslint = new ESLint({ cwd: new URL("..", import.meta.url).pathname });

async function boundaryErrors(file: string, source: string): Promise<string[]> {
  const [result] = await eslint.lintText(source, { filePath: new URL(`../${file}`, import.meta.url).pathname });
  return result.messages.filter((message) => message.ruleId === "larkspire/feature-boundaries").map((message) => message.message);
}

describe("the feature boundary rule", { timeout: 60000 }, () => {
  const cases = [
    { name: "a feature's own file", file: "src/features/tabs/TabBar.tsx", source: 'import { a } from "./store";', errors: 0 },
    { name: "core and shared stores", file: "src/features/tabs/TabBar.tsx", source: 'import { a } from "../../core/api";\nimport { b } from "../../stores/ui";', errors: 0 },
    { name: "another feature's insides", file: "src/features/tabs/TabBar.tsx", source: 'import { a } from "../sidebar/store";', errors: 1 },
    { name: "another feature's index", file: "src/features/tabs/TabBar.tsx", source: 'import { a } from "../sidebar";', errors: 1 },
    { name: "the root through an index", file: "src/app/features.ts", source: 'import { a } from "../features/sidebar";', errors: 0 },
    { name: "the root into a feature's insides", file: "src/app/features.ts", source: 'import { a } from "../features/sidebar/store";', errors: 1 },
    { name: "a re-export from another feature", file: "src/features/tabs/index.ts", source: 'export { a } from "../sidebar/store";', errors: 1 },
    { name: "a re-export of all of another feature", file: "src/features/tabs/index.ts", source: 'export * from "../sidebar";', errors: 1 },
    { name: "a re-export of the feature's own file", file: "src/features/tabs/index.ts", source: 'export * from "./store";\nexport { a } from "./TabBar";', errors: 0 },
    { name: "a dynamic import of another feature", file: "src/features/tabs/TabBar.tsx", source: 'export const load = () => import("../sidebar/store");', errors: 1 },
    { name: "a dynamic import as a plain template", file: "src/features/tabs/TabBar.tsx", source: "export const load = () => import(`../sidebar/store`);", errors: 1 },
    { name: "a shared store importing a feature", file: "src/stores/ui.ts", source: 'import { a } from "../features/tabs";', errors: 1 },
    { name: "a shared store re-exporting a feature", file: "src/stores/ui.ts", source: 'export { a } from "../features/tabs";', errors: 1 },
    { name: "a shared store importing a foundation", file: "src/stores/workspace.ts", source: 'import { a } from "../requests/document";', errors: 1 },
    { name: "the core importing a store", file: "src/core/api.ts", source: 'import { a } from "../stores/ui";', errors: 1 },
    { name: "a foundation importing ui", file: "src/requests/url.ts", source: 'import { a } from "../ui/menu";', errors: 1 },
    { name: "a foundation importing one below it", file: "src/requests/url.ts", source: 'import { a } from "../variables/resolve";', errors: 0 },
    { name: "i18n importing anything", file: "src/i18n/index.ts", source: 'export { a } from "../core/api";', errors: 1 },
    { name: "a folder without a row", file: "src/newfolder/thing.ts", source: 'import { a } from "../core/api";', errors: 1 },
    { name: "a test on the preview", file: "src/requests/url.test.ts", source: 'import { a } from "../preview/mock";', errors: 0 },
    { name: "a test into a feature's insides", file: "src/requests/url.test.ts", source: 'import { a } from "../features/tabs/store";', errors: 1 },
    { name: "a package", file: "src/core/api.ts", source: 'import { a } from "react";', errors: 0 },
  ];
  for (const { name, file, source, errors } of cases) {
    it(name, async () => {
      expect(await boundaryErrors(file, source)).toHaveLength(errors);
    });
  }

  it("names what a folder may import", async () => {
    expect(await boundaryErrors("src/core/api.ts", 'import { a } from "../stores/ui";')).toEqual([
      "'core/' may not import '../stores/ui' from 'stores/': its layer imports only preview/.",
    ]);
  });

  // A new folder of src/ needs its row before anything in it passes.
  it("has a row for every folder of src/ and names only those", async () => {
    const { readdirSync } = await import("node:fs");
    const folders = readdirSync(new URL("../src", import.meta.url), { withFileTypes: true })
      .filter((entry) => entry.isDirectory())
      .map((entry) => entry.name)
      .sort();
    expect(Object.keys(layers).sort()).toEqual(folders);
    for (const allowed of Object.values(layers)) for (const folder of allowed) expect(folders).toContain(folder);
  });
});
