// Validates a description with swagger-parser, converts it with openapi-to-postmanv2 and
// prints what the tests compare: {valid, error, requests: [{method, path, query, headers,
// body, auth}]} with paths in Postman form ("/pets/:petId").
import { readFileSync } from 'node:fs';
import SwaggerParser from '@apidevtools/swagger-parser';
import converter from 'openapi-to-postmanv2';

const file = process.argv[2];
const text = readFileSync(file, 'utf8');

async function validate() {
  try {
    await SwaggerParser.validate(JSON.parse(text));
    return { valid: true };
  } catch (error) {
    return { valid: false, error: String(error.message || error) };
  }
}

function convert() {
  return new Promise((resolve, reject) => {
    converter.convert({ type: 'string', data: text }, { folderStrategy: 'Tags' }, (error, result) => {
      if (error) reject(error);
      else if (!result.result) reject(new Error(result.reason));
      else resolve(result.output[0].data);
    });
  });
}

function requests(items, out) {
  for (const item of items || []) {
    if (item.item) {
      requests(item.item, out);
      continue;
    }
    const request = item.request;
    const url = request.url || {};
    const path = '/' + (url.path || []).join('/');
    out.push({
      name: item.name,
      method: request.method,
      path,
      query: (url.query || []).map((q) => ({ key: q.key, value: q.value, disabled: !!q.disabled })),
      variables: (url.variable || []).map((v) => v.key),
      headers: (request.header || []).map((h) => ({ key: h.key, value: h.value })),
      body: request.body ? { mode: request.body.mode, raw: request.body.raw,
        fields: (request.body[request.body.mode] || []).map?.((f) => f.key) } : null,
      auth: request.auth ? request.auth.type : null,
      responses: (item.response || []).map((r) => r.code),
    });
  }
  return out;
}

const validation = await validate();
const collection = await convert();
process.stdout.write(JSON.stringify({ ...validation, auth: collection.auth ? collection.auth.type : null,
  requests: requests(collection.item, []) }, null, 1));
