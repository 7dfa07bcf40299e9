import { beforeEach, describe, expect, it } from "vitest";
import { chooseCoreApi } from "../../core/current";
import { createApi, type Transport } from "../../core/api";
import { createPreview } from "../../preview/mock";
import { resetAllStores } from "../store";
import { vaultOperation } from "./bridge";
import { readVault, vaultText } from "./document";
import { latestWrite } from "./latestWrite";
import { hideSecrets, isSecretHeader, isSecretName, isSensitiveHeader, maskedPreview, secretValues, secretsIn, type SecretScope } from "./secrets";
import { useVault } from "./store";

beforeEach(() => resetAllStores());

describe("the stored vault", () => {
  const cases: [string | null, [string, string][]][] = [
    ['{"token":"abc","port":8080,"nested":{"a":1},"empty":""}', [["token", "abc"], ["empty", ""]]],
    ["[1,2]", []],
    ['"text"', []],
    ["{not json", []],
    [null, []],
  ];
  for (const [text, entries] of cases) it(String(text), () => expect([...readVault(text)]).toEqual(entries));

  it("keeps the order in which the secrets were added, names that read as numbers included", () => {
    const secrets = new Map([["b", "1"], ["2", "two"], ["a\"q", "x\ny"]]);
    expect(vaultText(secrets)).toBe('{"b":"1","2":"two","a\\"q":"x\\ny"}');
    expect(readVault(vaultText(secrets))).toEqual(secrets);
  });
});

// A write the test finishes by hand.
function heldWrites() {
  const started: { text: string; finish: () => void; fail: (error: string) => void }[] = [];
  const write = (text: string) =>
    new Promise<void>((resolve, reject) => started.push({ text, finish: resolve, fail: (error) => reject(error) }));
  return { started, write: latestWrite(write) };
}

describe("vault writes", () => {
  it("run one at a time and end with the newest text", async () => {
    const { started, write } = heldWrites();
    const results = ["a", "b", "c", "d"].map((text) => write(text).then(() => text));
    expect(started.map((w) => w.text)).toEqual(["a"]);
    started[0].finish();
    await results[0];
    await Promise.resolve();
    // b and c were overtaken while a ran: only the newest goes.
    expect(started.map((w) => w.text)).toEqual(["a", "d"]);
    started[1].finish();
    expect(await Promise.all(results)).toEqual(["a", "b", "c", "d"]);
  });

  it("fail for every text the failed write carried, and the next write still goes", async () => {
    const { started, write } = heldWrites();
    const first = write("a");
    const second = write("b");
    const third = write("c");
    started[0].finish();
    await first;
    await Promise.resolve();
    started[1].fail("disk full");
    await expect(second).rejects.toBe("disk full");
    await expect(third).rejects.toBe("disk full");
    const fourth = write("d");
    started[2].finish();
    await fourth;
    expect(started.map((w) => w.text)).toEqual(["a", "c", "d"]);
  });
});

describe("useVault", () => {
  it("loads without the entries that are not texts and writes the whole vault after each change", async () => {
    const made = createPreview({ sample: false, seed: { vault: '{"token":"t0k3n-value","port":8080}' } });
    chooseCoreApi(made.api);
    await useVault.getState().load();
    expect([...useVault.getState().secrets]).toEqual([["token", "t0k3n-value"]]);
    const typed = ["s", "se", "sec"].map((value) => useVault.getState().set("api", value));
    await Promise.all(typed);
    expect(made.kv("vault")).toBe('{"token":"t0k3n-value","api":"sec"}');
    await useVault.getState().unset("token");
    expect(made.kv("vault")).toBe('{"api":"sec"}');
  });

  it("keeps the new value in the page when the write fails, and the promise fails", async () => {
    const failingWrites = { isDesktop: false, invoke: async (command: string) => (command === "kv_get" ? null : Promise.reject("read-only")) };
    chooseCoreApi(createApi(failingWrites as unknown as Transport));
    await useVault.getState().load();
    await expect(useVault.getState().set("api", "x")).rejects.toBe("read-only");
    expect(useVault.getState().secrets.get("api")).toBe("x");
  });
});

describe("the script bridge", () => {
  it("loads first, then gets, sets and unsets", async () => {
    const made = createPreview({ sample: false, seed: { vault: '{"token":"abc"}' } });
    chooseCoreApi(made.api);
    expect(await vaultOperation({ op: "vault.get", key: "token" })).toEqual({ value: "abc" });
    expect(await vaultOperation({ op: "vault.get", key: "missing" })).toEqual({ value: null });
    expect(await vaultOperation({ op: "vault.set", key: "new", value: "v" })).toEqual({ value: null });
    expect(await vaultOperation({ op: "vault.unset", key: "token" })).toEqual({ value: null });
    expect(made.kv("vault")).toBe('{"new":"v"}');
  });
});

describe("secret names and headers", () => {
  const names: [string, boolean][] = [
    ["accessToken", true],
    ["CLIENT_SECRET", true],
    ["db_passwd", true],
    ["userPwd", true],
    ["api-key", true],
    ["ApiKey", true],
    ["api_key", true],
    ["privateKey", true],
    ["credentials", true],
    ["baseUrl", false],
    ["user", false],
    ["key", false],
  ];
  for (const [name, secret] of names) it(`name ${name}`, () => expect(isSecretName(name)).toBe(secret));

  const headers: [string, boolean, boolean][] = [
    [" Authorization ", true, true],
    ["SET-COOKIE", true, true],
    ["x-amz-security-token", true, true],
    ["X-Api-Key", true, true],
    ["X-My-Token", false, true],
    ["Content-Type", false, false],
  ];
  for (const [name, listed, sensitive] of headers)
    it(`header ${name}`, () => {
      expect(isSecretHeader(name)).toBe(listed);
      expect(isSensitiveHeader(name)).toBe(sensitive);
    });
});

describe("secret values", () => {
  // Layers already merged: a name, whether it is marked secret, and its value.
  const scope = (variables: [string, boolean, string][]): SecretScope => ({
    all: () => variables.map(([name, secret]) => ({ name, secret })),
    resolve: (text) => {
      const found = variables.find(([name]) => `{{${name}}}` === text);
      return found ? found[2].replace(/\{\{(\w+)\}\}/g, (_, inner: string) => variables.find(([n]) => n === inner)?.[2] ?? `{{${inner}}}`) : text;
    },
  });

  it("keeps secret and secret-like values of six characters or more without references, longest first", () => {
    const values = secretValues(
      scope([
        ["host", false, "example.test"],
        ["pin", true, "12345"],
        ["apiKey", false, "k-123456"],
        ["session", true, "s-{{host}}"],
        ["tokenTemplate", false, "{{missing}}"],
        ["vault:db", true, "db-password"],
      ]),
    );
    expect(values).toEqual([
      { name: "session", value: "s-example.test" },
      { name: "vault:db", value: "db-password" },
      { name: "apiKey", value: "k-123456" },
    ]);
  });

  it("finds and hides them in texts", () => {
    const secrets = [
      { name: "long", value: "abcdef-123" },
      { name: "short", value: "abcdef" },
    ];
    expect(secretsIn(["x abcdef y"], secrets)).toEqual([secrets[1]]);
    expect(hideSecrets("a abcdef-123 b abcdef", secrets)).toBe("a {{long}} b {{short}}");
  });

  const masks: [string, number][] = [["", 6], ["abc", 6], ["abcdefgh", 8], ["x".repeat(40), 24], ["🔑🔑🔑🔑🔑🔑🔑", 7]];
  for (const [value, length] of masks) it(`masks ${value.length} characters`, () => expect(maskedPreview(value)).toBe("•".repeat(length)));
});
