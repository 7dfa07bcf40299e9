// Runs a collection file with newman and prints the name and URL of each request
// it ran, in order, as one JSON array: what newman read of the file.
import { createRequire } from 'node:module';

const require = createRequire(new URL('../../peers/postman/package.json', import.meta.url));
const newman = require('newman');

const [file] = process.argv.slice(2);
newman.run({ collection: file, reporters: [], timeoutRequest: 2000 }, (error, summary) => {
  if (error) {
    console.error(String(error));
    process.exit(1);
  }
  const items = summary.run.executions.map((execution) => ({
    name: execution.item.name,
    url: execution.request.url.toString(),
  }));
  console.log(JSON.stringify(items));
});
