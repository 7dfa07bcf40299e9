// Status checks written as "200, 2xx 300-399": the ranges they allow, or null.
export type StatusRange = [number, number];

function rangeOf(part: string): StatusRange | null {
  const family = /^([1-5])[xX]{2}$/.exec(part);
  if (family) return [Number(family[1]) * 100, Number(family[1]) * 100 + 99];
  const span = /^(\d{3})-(\d{3})$/.exec(part);
  if (span) {
    const [low, high] = [Number(span[1]), Number(span[2])];
    return low <= high ? [low, high] : null;
  }
  return /^\d{3}$/.test(part) ? [Number(part), Number(part)] : null;
}

export function parseStatusCodes(codes: string): StatusRange[] | null {
  const parts = codes.split(/[\s,]+/).filter((part) => part !== "");
  if (parts.length === 0) return null;
  const ranges: StatusRange[] = [];
  for (const part of parts) {
    const range = rangeOf(part);
    if (!range) return null;
    ranges.push(range);
  }
  return ranges;
}
