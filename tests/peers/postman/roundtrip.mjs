// Makes a collection and an environment with the postman-collection tooling, writes
// them to the folder given, and runs them with newman against the base URL given.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import sdk from 'postman-collection';
import newman from 'newman';

const [outDir, baseUrl] = process.argv.slice(2);
const { Collection, Item, ItemGroup, VariableScope } = sdk;

const collection = new Collection({
  info: { name: 'Round trip', _postman_id: 'f3b1c2d4-0000-4000-8000-000000000001' },
  variable: [{ key: 'term', value: 'hello world' }],
});
collection.items.add(new Item({
  name: 'List users',
  request: {
    method: 'GET',
    url: '{{baseUrl}}/users?page=1&q={{term}}',
    header: [{ key: 'Accept', value: 'application/json' }, { key: 'X-Env', value: '{{envValue}}' },
      { key: 'X-Off', value: 'no', disabled: true }],
  },
}));
collection.items.add(new Item({
  name: 'Create user',
  request: {
    method: 'POST',
    url: '{{baseUrl}}/users',
    header: [{ key: 'Content-Type', value: 'application/json' }],
    body: { mode: 'raw', raw: '{"name":"{{envValue}}","tags":["a","b"]}', options: { raw: { language: 'json' } } },
  },
}));
const nested = new ItemGroup({ name: 'Nested' });
nested.items.add(new Item({
  name: 'Update form',
  request: {
    method: 'PUT',
    url: '{{baseUrl}}/form/42',
    body: { mode: 'urlencoded', urlencoded: [{ key: 'a', value: '1' }, { key: 'b', value: 'two' },
      { key: 'c', value: 'off', disabled: true }] },
  },
}));
nested.items.add(new Item({
  name: 'Remove',
  request: { method: 'DELETE', url: '{{baseUrl}}/users/42', header: [{ key: 'X-Reason', value: 'cleanup' }] },
}));
collection.items.add(nested);
collection.items.add(new Item({
  name: 'Patch note',
  request: {
    method: 'PATCH',
    url: '{{baseUrl}}/notes/7',
    header: [{ key: 'Content-Type', value: 'text/plain' }],
    body: { mode: 'raw', raw: 'plain text body' },
  },
}));

const environment = new VariableScope({
  name: 'Loopback',
  values: [{ key: 'baseUrl', value: baseUrl }, { key: 'envValue', value: 'from-env' }],
});

const collectionPath = join(outDir, 'collection.json');
const environmentPath = join(outDir, 'environment.json');
writeFileSync(collectionPath, JSON.stringify(collection.toJSON(), null, 2));
writeFileSync(environmentPath, JSON.stringify({
  ...environment.toJSON(), id: 'a1b2c3d4-0000-4000-8000-000000000002', _postman_variable_scope: 'environment',
}, null, 2));

newman.run({ collection: collectionPath, environment: environmentPath, reporters: [] }, (error, summary) => {
  if (error || summary.run.failures.length) {
    console.error(error ? String(error) : summary.run.failures.map((failure) => String(failure.error)).join('\n'));
    process.exit(1);
  }
});
