// Fails the build when the page's entry chunk grows past its budget: what is
// rarely used loads on demand, in chunks of its own.
import type { Plugin } from "vite";

export interface BuiltChunk {
  type: "chunk" | "asset";
  fileName: string;
  isEntry?: boolean;
  code?: string;
}

// The entry chunks over the budget, with their sizes in bytes.
export function overBudget(bundle: Record<string, BuiltChunk>, budgetBytes: number): { fileName: string; bytes: number }[] {
  return Object.values(bundle)
    .filter((chunk) => chunk.type === "chunk" && chunk.isEntry)
    .map((chunk) => ({ fileName: chunk.fileName, bytes: new TextEncoder().encode(chunk.code ?? "").length }))
    .filter(({ bytes }) => bytes > budgetBytes);
}

export function chunkBudget(budgetBytes: number): Plugin {
  return {
    name: "larkspire-chunk-budget",
    apply: "build",
    generateBundle(_options, bundle) {
      for (const { fileName, bytes } of overBudget(bundle as unknown as Record<string, BuiltChunk>, budgetBytes)) {
        this.error(`${fileName} is ${(bytes / 1000).toFixed(1)} kB, over its budget of ${budgetBytes / 1000} kB: load what it does not need at start with import().`);
      }
    },
  };
}
