// Reads an exported collection with postman-collection and runs it with newman
// against a loopback server that echoes what it received. Prints one JSON
// object: what the library read, every request the server saw, and newman's
// assertion counts and failures.
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import newman from 'newman';
import postmanCollection from 'postman-collection';

const { Collection } = postmanCollection;

const file = process.argv[2];
const document = JSON.parse(readFileSync(file, 'utf8'));

const parsed = new Collection(document);
const readBack = [];
parsed.forEachItem((item) => {
  readBack.push({ name: item.name, id: item.id, method: item.request.method, url: item.request.url.toString() });
});

const seen = [];
const server = createServer((request, response) => {
  const chunks = [];
  request.on('data', (chunk) => chunks.push(chunk));
  request.on('end', () => {
    const body = Buffer.concat(chunks).toString('utf8');
    seen.push({ method: request.method, url: request.url, headers: request.headers, body });
    response.setHeader('Content-Type', 'application/json');
    response.end(JSON.stringify({ authorization: request.headers.authorization ?? null }));
  });
});

server.listen(0, '127.0.0.1', () => {
  const baseUrl = `http://127.0.0.1:${server.address().port}`;
  newman.run({ collection: document, envVar: [{ key: 'baseUrl', value: baseUrl }], reporters: [] }, (error, summary) => {
    server.close();
    if (error) {
      console.error(error);
      process.exit(1);
    }
    const assertions = summary.run.stats.assertions;
    console.log(JSON.stringify({
      readBack,
      requests: seen,
      assertions: { total: assertions.total, failed: assertions.failed },
      failures: summary.run.failures.map((failure) => `${failure.source?.name}: ${failure.error?.message}`),
    }));
  });
});
