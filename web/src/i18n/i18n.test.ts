import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { mergeSections } from "./dictionary";
import { russian, russianSections } from "./russian";
import { formatDuration, formatSize } from "./format";
import { loadLanguage, localeNumber, setUiLanguage, translate, uiLanguage } from "./translate";

// A document stand-in: the language switch only sets the root's `lang`.
const root = { lang: "", setAttribute(_name: string, value: string) { this.lang = value; } };
(globalThis as { document?: unknown }).document = { documentElement: root };

beforeAll(() => loadLanguage("ru"));
afterEach(() => setUiLanguage("en"));

describe("translate", () => {
  const cases = [
    { lang: "en", key: "{count} request|{count} requests", count: 1, text: "1 request" },
    { lang: "en", key: "{count} request|{count} requests", count: 0, text: "0 requests" },
    { lang: "ru", key: "{count} request|{count} requests", count: 3, text: "3 запроса" },
    { lang: "ru", key: "{count} request|{count} requests", count: 5, text: "5 запросов" },
    { lang: "ru", key: "{count} request|{count} requests", count: 21, text: "21 запрос" },
    { lang: "ru", key: "{count} request|{count} requests", count: 12, text: "12 запросов" },
    { lang: "en", key: "tab::Run", text: "Run" },
    { lang: "ru", key: "Not in any dictionary {name}", text: "Not in any dictionary {name}" },
    { lang: "ru", key: "ctx::One|Many", count: 2, text: "Many" },
  ];
  for (const { lang, key, count, text } of cases) {
    it(`${lang}: ${key} (${count ?? "-"})`, () => {
      setUiLanguage(lang);
      expect(translate(key, count === undefined ? undefined : { count })).toBe(text);
    });
  }

  it("fills placeholders in any order and keeps those without an argument", () => {
    expect(translate("{b} then {a} and {c}", { a: 1, b: "two" })).toBe("two then 1 and {c}");
  });

  it("writes a locale number as the language does and picks the plural by its value", () => {
    const key = "{count} request|{count} requests";
    expect(translate(key, { count: localeNumber(10_000) })).toBe("10,000 requests");
    expect(translate(key, { count: localeNumber(1) })).toBe("1 request");
    setUiLanguage("ru");
    expect(translate(key, { count: localeNumber(10_001) })).toBe("10\u00a0001 запрос");
    expect(translate(key, { count: localeNumber(1_000_005) })).toBe("1\u00a0000\u00a0005 запросов");
  });

  it("takes English for a language without a dictionary", () => {
    setUiLanguage("de");
    expect(uiLanguage()).toBe("en");
    expect(root.lang).toBe("en");
  });
});

describe("formats", () => {
  const sizes: [number | undefined, string, string][] = [
    [512, "512 B", "512 Б"],
    [1536, "1.50 KB", "1,50 КБ"],
    [1048576, "1.00 MB", "1,00 МБ"],
    [50 * 1024 * 1024, "50.0 MB", "50,0 МБ"],
    [300 * 1024 ** 3 * 1024, "307200 GB", "307200 ГБ"],
    [undefined, "—", "—"],
  ];
  const durations: [number | undefined, string, string][] = [
    [0.5, "0.50 ms", "0,50 мс"],
    [5.25, "5.3 ms", "5,3 мс"],
    [250.4, "250 ms", "250 мс"],
    [1234, "1.23 s", "1,23 с"],
    [12345, "12.3 s", "12,3 с"],
    [61000, "1 min 1 s", "1 мин 1 с"],
    [undefined, "—", "—"],
  ];
  for (const [bytes, en, ru] of sizes) {
    it(`size ${bytes}`, () => {
      expect(formatSize(bytes)).toBe(en);
      setUiLanguage("ru");
      expect(formatSize(bytes)).toBe(ru);
    });
  }
  for (const [ms, en, ru] of durations) {
    it(`duration ${ms}`, () => {
      expect(formatDuration(ms)).toBe(en);
      setUiLanguage("ru");
      expect(formatDuration(ms)).toBe(ru);
    });
  }
});

const pageSource = fileURLToPath(new URL("..", import.meta.url));

// Every literal text the page passes to t(), translate() or deferText().
function pageTexts(): { key: string; file: string }[] {
  const found: { key: string; file: string }[] = [];
  const walk = (dir: string) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) walk(path);
      else if (/\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) && !path.includes(`${join("src", "preview")}`)) {
        const text = readFileSync(path, "utf8");
        for (const match of text.matchAll(/\b(?:t|translate|deferText)\(\s*(["'`])((?:\\.|(?!\1).)*)\1/g)) {
          if (match[1] === "`" && match[2].includes("${")) continue;
          found.push({ key: match[2].replace(/\\(.)/g, "$1"), file: path.slice(pageSource.length) });
        }
      }
    }
  };
  walk(pageSource);
  return found;
}

describe("the Russian dictionary", () => {
  it("has every key once across its sections", () => {
    expect(mergeSections(russianSections).duplicates).toEqual([]);
  });

  it("translates every text of the page", () => {
    const texts = pageTexts();
    expect(texts.length).toBeGreaterThan(10);
    expect(texts.filter(({ key }) => !(key in russian)).map(({ key, file }) => `${file}: ${key}`)).toEqual([]);
  });

  it("gives every plural entry the forms one, few and many", () => {
    const plurals = Object.entries(russian).filter(([, entry]) => typeof entry !== "string");
    expect(plurals.filter(([, entry]) => !["one", "few", "many"].every((form) => form in (entry as object))).map(([key]) => key)).toEqual([]);
  });

  // "2 теста прошли", "5 вызовов не сохранены": a verb after the counted words is plural
  // for more than one, never the neuter singular ("2 запроса отправлено").
  it("puts a verb after a count of several in the plural", () => {
    const neuterAfterCount = /\{count\}(\s+[\p{L}-]+){1,3}\s+(не\s+)?[\p{L}]+(ено|ано|ято|ыто|ло)(?=[\s.,:;!?]|$)/u;
    const faults = Object.entries(russian).flatMap(([key, entry]) =>
      typeof entry === "string" ? [] : (["few", "many"] as const).filter((form) => neuterAfterCount.test(entry[form] ?? "")).map((form) => `${key} (${form}): ${entry[form]}`),
    );
    expect(faults).toEqual([]);
  });
});

describe("days and clock times", () => {
  const now = new Date(2026, 11, 26, 15, 30);
  const cases: [Date, string, string][] = [
    [new Date(2026, 11, 26, 0, 5), "Today", "Сегодня"],
    [new Date(2026, 11, 25, 23, 59), "Yesterday", "Вчера"],
    [new Date(2026, 11, 21, 9, 0), "Mon 21 Dec", "пн, 21 дек."],
    [new Date(2025, 10, 3, 9, 0), "Mon, 3 Nov 2025", "пн, 3 нояб. 2025 г."],
  ];
  for (const [time, en, ru] of cases) {
    it(`day of ${time.toDateString()}`, async () => {
      const { dayLabel } = await import("./format");
      expect(dayLabel(time, now)).toBe(en);
      setUiLanguage("ru");
      expect(dayLabel(time, now)).toBe(ru);
    });
  }

  it("writes clock times with two-digit hours and three-digit milliseconds", async () => {
    const { clockTime, clockTimeMs } = await import("./format");
    const time = new Date(2026, 0, 2, 7, 5, 9, 42);
    expect([clockTime(time), clockTimeMs(time)]).toEqual(["07:05", "07:05:09.042"]);
  });
});
