// Prints the peer histogram's bucket functions for the values on the command line, and
// its percentiles of those values recorded once each, as one JSON object.
import { createRequire } from 'node:module';

const require = createRequire(new URL('./peers/package.json', import.meta.url));
const hdr = require('hdr-histogram-js');

const values = process.argv.slice(2).map(Number);
const histogram = hdr.build({
  lowestDiscernibleValue: 1,
  highestTrackableValue: 3600000000,
  numberOfSignificantValueDigits: 2,
  bitBucketSize: 64,
  useWebAssembly: false,
});
const buckets = values.map((value) => [
  histogram.lowestEquivalentValue(value),
  histogram.highestEquivalentValue(value),
  histogram.medianEquivalentValue(value),
  histogram.sizeOfEquivalentValueRange(value),
]);
for (const value of values) histogram.recordValue(value);
const percentiles = [50, 90, 95, 99, 100].map((p) => histogram.getValueAtPercentile(p));
console.log(JSON.stringify({ buckets, percentiles, length: histogram.countsArrayLength }));
