// The collection runner's benchmark against newman, on the page's own test setup.
import { defineConfig } from "vitest/config";
import page from "../../vite.config";

export default defineConfig({ ...page, test: { ...page.test, include: ["src/runs/runner.bench.ts"] } });
