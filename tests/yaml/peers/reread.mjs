// Prints every YAML file under a folder as the peer reads it: scalars as their
// texts, mappings as [key, value] pairs in file order, sequences as arrays.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { parseDocument, isMap, isSeq, isScalar } from 'yaml';

const shape = (node) => {
  if (isMap(node)) return { map: node.items.map((pair) => [String(shape(pair.key)), shape(pair.value)]) };
  if (isSeq(node)) return node.items.map(shape);
  if (isScalar(node)) return node.value === null ? '' : String(node.value);
  return '';
};

const root = process.argv[2];
const out = {};
const walk = (dir) => {
  for (const name of readdirSync(dir).sort()) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) walk(path);
    else if (name.endsWith('.yaml')) {
      const document = parseDocument(readFileSync(path, 'utf8'), { schema: 'failsafe', uniqueKeys: false });
      if (document.errors.length) throw new Error(`${path}: ${document.errors[0].message}`);
      out[relative(root, path)] = shape(document.contents);
    }
  }
};
walk(root);
process.stdout.write(JSON.stringify(out));
