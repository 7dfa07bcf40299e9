import { ESLint } from "eslint";
import { describe, expect, it } from "vitest";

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
  ];
  for (const { name, file, source, errors } of cases) {
    it(name, async () => {
      expect(await boundaryErrors(file, `${source}\nexport const used = [a${source.includes(" b ") ? ", b" : ""}];`)).toHaveLength(errors);
    });
  }
});
