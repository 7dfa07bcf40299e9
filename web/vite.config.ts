import { defineConfig } from "vitest/config";
import { fileURLToPath } from "node:url";
import react from "@vitejs/plugin-react";
import { chunkBudget } from "./tools/chunkBudget.ts";

export default defineConfig({
  // The entry chunk holds what the window draws at start; the rest loads on demand.
  plugins: [react(), chunkBudget(800_000)],
  // The desktop shell serves dist/ from memory; the paths are absolute.
  base: "/",
  build: {
    outDir: "dist",
    emptyOutDir: true,
    // Inlined assets would be data: scripts without a hash.
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    // The entry chunk's budget (chunkBudget) is the limit that counts.
    chunkSizeWarningLimit: 800,
  },
  // The script sandbox loads its modules as chunks of its own, on demand.
  worker: { format: "es" },
  resolve: { alias: { timers: fileURLToPath(new URL("./src/scripts/worker/timersShim.ts", import.meta.url)) } },
  server: { port: 1420, strictPort: true },
  test: {
    include: ["src/**/*.test.{ts,tsx}", "eslint/**/*.test.ts", "tools/**/*.test.ts"],
    environment: "node",
  },
});
