// The modules scripts reach with require: each loaded, as its own chunk, only
// when the code of a run names it in quotes.
import { postmanCollection } from "./collectionModule";

type Loader = () => Promise<unknown>;

const fromDefault = (module: { default?: unknown }) => module.default ?? module;

const loaders: Record<string, Loader> = {
  lodash: () => import("lodash").then(fromDefault),
  moment: () => import("moment").then(fromDefault),
  "crypto-js": () => import("crypto-js").then(fromDefault),
  uuid: () => import("uuid"),
  tv4: () => import("tv4").then(fromDefault),
  ajv: () => import("ajv").then(fromDefault),
  cheerio: () => import("cheerio/slim"),
  xml2js: () => import("xml2js").then(fromDefault),
  "csv-parse/lib/sync": () => import("csv-parse/sync").then((module) => module.parse),
};

export const moduleNames = Object.keys(loaders);

export function namedModules(code: string): string[] {
  return moduleNames.filter((name) => code.includes(`"${name}"`) || code.includes(`'${name}'`) || code.includes("`" + name + "`"));
}

// Loads the modules the code names; a module that fails to load is left out.
export async function loadModules(code: string): Promise<Map<string, unknown>> {
  const loaded = new Map<string, unknown>();
  loaded.set("postman-collection", postmanCollection);
  const names = namedModules(code);
  const outcomes = await Promise.allSettled(names.map((name) => loaders[name]()));
  outcomes.forEach((outcome, index) => {
    if (outcome.status === "fulfilled") loaded.set(names[index], outcome.value);
  });
  return loaded;
}

// The globals that come with a module when the code uses them.
export async function loadGlobals(code: string, loaded: Map<string, unknown>): Promise<Record<string, unknown>> {
  const globals: Record<string, unknown> = {};
  const want = async (name: string) => loaded.get(name) ?? (await loaders[name]().catch(() => undefined));
  if (/\b_\s*[.(]/.test(code)) globals._ = await want("lodash");
  if (/\bCryptoJS\b/.test(code)) globals.CryptoJS = await want("crypto-js");
  if (/\btv4\b/.test(code)) globals.tv4 = await want("tv4");
  if (/\bxml2Json\b/.test(code)) {
    const xml2js = (await want("xml2js")) as typeof import("xml2js") | undefined;
    if (xml2js) globals.xml2Json = xmlToJson(xml2js);
  }
  return globals;
}

function xmlToJson(xml2js: typeof import("xml2js")): (text: string) => unknown {
  return (text) => {
    let result: unknown;
    let failure: unknown;
    const parser = new xml2js.Parser({ explicitArray: false, async: false, trim: true, mergeAttrs: false });
    parser.parseString(text, (error: unknown, value: unknown) => {
      failure = error;
      result = value;
    });
    if (failure) throw failure;
    return result;
  };
}
