import { defineConfig } from "vitest/config";
import { fileURLToPath } from "node:url";
import react from "@vitejs/plugin-react";

export default defineConfig({
  plugins: [react()],
  // The desktop shell serves dist/ from memory; the paths are absolute.
  base: "/",
  build: {
    outDir: "dist",
    emptyOutDir: true,
    // Inlined assets would be data: scripts without a hash.
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
  },
  // The script sandbox loads its modules as chunks of its own, on demand.
  worker: { format: "es" },
  resolve: { alias: { timers: fileURLToPath(new URL("./src/scripts/worker/timersShim.ts", import.meta.url)) } },
  server: { port: 1420, strictPort: true },
  test: {
    include: ["src/**/*.test.{ts,tsx}", "eslint/**/*.test.ts"],
    environment: "node",
  },
});
