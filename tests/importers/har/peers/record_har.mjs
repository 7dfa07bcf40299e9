// Records a HAR file with Chromium's own recorder while a page calls the server,
// then checks it against the HAR 1.2 schema. Usage: record_har.mjs <out.har> <base url>
import { readFileSync } from 'node:fs';
import validator from 'har-validator';
import { chromium } from 'playwright-core';

const [out, base] = process.argv.slice(2);
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
try {
  const context = await browser.newContext({ recordHar: { path: out, content: 'embed' } });
  const page = await context.newPage();
  await page.goto(`${base}/page`);
  await page.evaluate(async () => {
    const calls = [
      ['/items?page=2&q=a%20b', { headers: { 'X-Trace': 't1' } }],
      ['/items', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{"name":"x"}' }],
      ['/form', { method: 'POST', body: new URLSearchParams('a=1&b=two+words') }],
      ['/items/7', { method: 'PUT', headers: { 'Content-Type': 'text/plain' }, body: 'plain text' }],
      ['/items/7', { method: 'DELETE' }],
    ];
    for (const [path, init] of calls) await (await fetch(path, init)).text();
  });
  await context.close();
} finally {
  await browser.close();
}
try {
  await validator.har(JSON.parse(readFileSync(out, 'utf8')));
} catch (error) {
  console.error('not a valid HAR 1.2 file:', JSON.stringify(error.errors ?? error.message));
  process.exit(1);
}
