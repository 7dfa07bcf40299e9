// Runs an exported collection with newman against a base address and prints
// its assertion counts and failures as one JSON object.
import { createRequire } from 'node:module';

const require = createRequire(new URL('../export/peers/package.json', import.meta.url));
const newman = require('newman');

const [file, baseUrl] = process.argv.slice(2);
newman.run(
  { collection: file, envVar: [{ key: 'baseUrl', value: baseUrl }, { key: 'id', value: '7' }], reporters: [] },
  (error, summary) => {
    if (error) {
      console.error(error);
      process.exit(1);
    }
    const assertions = summary.run.stats.assertions;
    const failures = summary.run.failures.map((failure) => `${failure.source?.name}: ${failure.error?.message}`);
    console.log(JSON.stringify({ total: assertions.total, failed: assertions.failed, failures }));
  },
);
