#!/bin/sh
# Run by hand: bench/runner_newman.sh   (ITERATIONS=50 by default)
# Our collection runner and newman on the same 100-request collection; prints the ratio.
cd "$(dirname "$0")/../web" && exec node_modules/.bin/vitest run --config src/runs/runner.bench.config.ts --root . --silent=false
