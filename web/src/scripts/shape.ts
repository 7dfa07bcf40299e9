// Reading an untrusted value against an exact shape: each reader gives the value
// as the host will use it or throws a ShapeError naming the place that is wrong.
export class ShapeError extends Error {}

export type Reader<T> = (value: unknown, at: string) => T;

const fail = (at: string, what: string): never => {
  throw new ShapeError(`${at}: ${what}`);
};

const isPlain = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value) && Object.getPrototypeOf(value) === Object.prototype;

// A string of at most `max` characters; a longer one is cut when `cut` is given.
export const text =
  (max: number, cut?: (text: string, max: number) => string): Reader<string> =>
  (value, at) => {
    if (typeof value !== "string") return fail(at, "not a string");
    if (value.length <= max) return value;
    return cut ? cut(value, max) : fail(at, `longer than ${max} characters`);
  };

export const integer: Reader<number> = (value, at) => (Number.isSafeInteger(value) && (value as number) >= 0 ? (value as number) : fail(at, "not a count"));

export const number: Reader<number> = (value, at) => (typeof value === "number" && Number.isFinite(value) ? value : fail(at, "not a number"));

export const boolean: Reader<boolean> = (value, at) => (typeof value === "boolean" ? value : fail(at, "not true or false"));

export const oneOf =
  <T extends string>(...choices: T[]): Reader<T> =>
  (value, at) =>
    choices.includes(value as T) ? (value as T) : fail(at, `not one of ${choices.join(", ")}`);

export const nullable =
  <T>(read: Reader<T>): Reader<T | null> =>
  (value, at) =>
    value === null ? null : read(value, at);

// A list of at most `max` items; with `keepFirst` the rest are left out instead.
export const list =
  <T>(read: Reader<T>, max: number, keepFirst = false): Reader<T[]> =>
  (value, at) => {
    if (!Array.isArray(value)) return fail(at, "not a list");
    if (value.length > max && !keepFirst) return fail(at, `more than ${max} items`);
    return value.slice(0, max).map((item, index) => read(item, `${at}[${index}]`));
  };

export const dictionary =
  <T>(read: Reader<T>, max: number): Reader<Record<string, T>> =>
  (value, at) => {
    if (!isPlain(value)) return fail(at, "not an object");
    const entries = Object.entries(value);
    if (entries.length > max) return fail(at, `more than ${max} members`);
    const out: Record<string, T> = {};
    for (const [key, member] of entries) out[key] = read(member, `${at}.${key}`);
    return out;
  };

type Fields = Record<string, Reader<unknown>>;
type Read<F extends Fields> = { [K in keyof F]: ReturnType<F[K]> };

// An object with exactly these members: `required` always, `optional` when present.
// `loose` leaves members that are not named out instead of refusing them.
export function record<R extends Fields, O extends Fields = Record<never, never>>(
  required: R,
  optional: O = {} as O,
  { loose = false }: { loose?: boolean } = {},
): Reader<Read<R> & Partial<Read<O>>> {
  return (value, at) => {
    if (!isPlain(value)) return fail(at, "not an object");
    const out: Record<string, unknown> = {};
    for (const [key, read] of Object.entries(required)) {
      if (!Object.hasOwn(value, key)) fail(`${at}.${key}`, "missing");
      out[key] = read(value[key], `${at}.${key}`);
    }
    for (const [key, member] of Object.entries(value)) {
      if (Object.hasOwn(required, key)) continue;
      const read = Object.hasOwn(optional, key) ? optional[key] : undefined;
      if (read) {
        if (member !== undefined) out[key] = read(member, `${at}.${key}`);
      } else if (!loose) fail(`${at}.${key}`, "not expected here");
    }
    return out as Read<R> & Partial<Read<O>>;
  };
}
