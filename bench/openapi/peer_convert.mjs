// Converts one description with openapi-to-postmanv2 and prints how long reading
// the file, parsing the text and converting the parsed document took, its peak
// memory, and the requests it made (method and path template).
import { readFileSync } from 'node:fs';
import converter from 'openapi-to-postmanv2';

const started = performance.now();
const text = readFileSync(process.argv[2], 'utf8');
const read = performance.now();
const document = JSON.parse(text);
const parsed = performance.now();
converter.convert({ type: 'json', data: document }, { folderStrategy: 'Tags' }, (error, result) => {
  const converted = performance.now();
  if (error || !result.result) {
    process.stderr.write(String(error || result.reason));
    process.exit(1);
  }
  const requests = [];
  const template = (segment) => segment.replace(/^:(.+)$/, '{$1}').replace(/\{\{([^}]*)\}\}/g, '{$1}');
  const walk = (items) => {
    for (const item of items || []) {
      if (item.item) walk(item.item);
      else requests.push(item.request.method + ' /' + (item.request.url.path || []).map(template).join('/'));
    }
  };
  walk(result.output[0].data.item);
  process.stdout.write(JSON.stringify({
    read_ms: read - started, parse_ms: parsed - read, convert_ms: converted - parsed,
    peak_kib: process.resourceUsage().maxRSS, requests,
  }));
});
