// Prints what postman-collection reads of every request item of the collections
// that other Postman tools publish as their test data.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname } from 'node:path';
import { pathToFileURL } from 'node:url';

const require = createRequire(import.meta.url);
const { Collection } = require('postman-collection');

// The generators' package, wherever the workspace installed it.
const generators = pathToFileURL(dirname(require.resolve('postman-code-generators/package.json')) + '/');
const files = [
  'codegens/http/test/resources/test-collection.json',
  'codegens/nodejs-axios/test/unit/fixtures/testcollection/collection.json',
  'codegens/shell-httpie/examples/test-collection.json',
];

const rows = (list) => (list ? list.all().map((p) => ({ key: p.key ?? '', value: p.value ?? '', disabled: p.disabled === true })) : []);

const out = [];
for (const file of files) {
  const source = JSON.parse(readFileSync(new URL(file, generators), 'utf8'));
  const raw = new Map();
  const walk = (items) => items.forEach((item) => (item.item ? walk(item.item) : raw.set(item, item)));
  walk(source.item);
  const originals = [...raw.keys()];
  const collection = new Collection(source);
  let index = 0;
  collection.forEachItem((item) => {
    const request = item.request;
    const body = request.body;
    out.push({
      file,
      name: item.name,
      item: originals[index++],
      method: request.method,
      url: request.url.toString(),
      headers: request.headers.all().map((h) => ({ key: h.key, value: h.value, disabled: h.disabled === true })),
      body: body
        ? {
            mode: body.mode ?? '',
            raw: body.raw ?? '',
            urlencoded: rows(body.urlencoded),
            formdata: body.formdata ? body.formdata.all().map((f) => ({ key: f.key, type: f.type ?? 'text', value: f.value ?? '', src: f.src ?? null, disabled: f.disabled === true })) : [],
            file: body.file ? body.file.src ?? null : null,
            disabled: body.disabled === true,
          }
        : null,
      auth: request.auth ? { type: request.auth.type, params: request.auth.parameters().toObject() } : null,
    });
  });
}
process.stdout.write(JSON.stringify(out));
