import { describe, expect, it } from "vitest";
import { buildRequest, normaliseRequestDocument, type BuildOptions } from "../../../requests";
import { secretValues } from "../../../stores/vault";
import { buildScope } from "../../../variables";
import { requestPreview } from "./preview";

const options: BuildOptions = { followRedirects: true, verifyTls: true, timeoutMs: 0, httpVersion: "1.1", cookies: true, userAgent: "Larkspire/9", jar: [] };

const scope = buildScope({
  collection: { id: "c", name: "Shop", variables: [{ key: "host", value: "shop.test", enabled: true }] },
  vault: { key: "s3cr3t value" },
});

const document = normaliseRequestDocument({
  method: "post",
  url: "{{host}}/orders?key={{vault:key}}",
  headers: [{ key: "X-Trace", value: "t-{{vault:key}}", enabled: true }],
  body: { mode: "raw", language: "json", raw: '{"k": "{{vault:key}}" // note\n}' },
  auth: { type: "bearer", bearerToken: "{{vault:key}}" },
});

const built = buildRequest(document, scope, [], options);
const bullets = "•".repeat(12);

describe("the request preview", () => {
  it("shows what goes out, with the secret's value masked wherever it is", () => {
    const preview = requestPreview(built, secretValues(scope));
    expect(preview.method).toBe("POST");
    expect(preview.url).toBe(`http://shop.test/orders?key=${bullets}`);
    expect(preview.headers.map(({ key, value, note, implicit }) => [key, value, note ?? null, implicit])).toEqual([
      ["X-Trace", `t-${bullets}`, null, false],
      ["Authorization", `Bearer ${bullets}`, "Auth", false],
      ["Content-Type", "application/json", "Body", false],
      ["Host", "shop.test", "From URL", true],
      ["User-Agent", "Larkspire/9", "Larkspire", true],
      ["Accept", "*/*", "Default", true],
      ["Accept-Encoding", "deflate, gzip, br, zstd", "Default", true],
      ["Content-Length", "<calculated when sent>", "Body", true],
    ]);
    expect(preview.body).toEqual({ kind: "text", text: `{"k": "${bullets}" \n}` });
  });

  it("shows every value when asked", () => {
    const preview = requestPreview(built, null);
    expect(preview.url).toBe("http://shop.test/orders?key=s3cr3t value".replace(" ", "%20"));
    expect(preview.headers[1].value).toBe("Bearer s3cr3t value");
    expect(preview.body).toEqual({ kind: "text", text: '{"k": "s3cr3t value" \n}' });
  });

  it("masks a sensitive header whatever its value", () => {
    const withKey = buildRequest(normaliseRequestDocument({ url: "http://a.test/", headers: [{ key: "X-Api-Key", value: "short", enabled: true }] }), scope, [], options);
    expect(requestPreview(withKey, secretValues(scope)).headers[0].value).toBe("••••••");
  });
});
