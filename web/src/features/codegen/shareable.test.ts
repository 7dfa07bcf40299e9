import { describe, expect, it } from "vitest";
import type { AuthLink } from "../../requests/auth";
import type { BuildOptions } from "../../requests/built";
import { normaliseRequestDocument } from "../../requests/document";
import { buildScope } from "../../variables";
import { curl } from "./generators/curl";
import { shareableRequest } from "./shareable";

const options: BuildOptions = { followRedirects: true, verifyTls: true, timeoutMs: 0, httpVersion: "1.1", cookies: false, userAgent: "Larkspire/9", jar: [] };

const scope = buildScope({
  environment: {
    id: "e",
    name: "Dev",
    isGlobal: false,
    variables: [
      { key: "host", value: "api.test", enabled: true },
      { key: "sessionKey", value: "s3cr3t-session", enabled: true, secret: true },
      { key: "token", value: "tok-123456", enabled: true },
      { key: "plain", value: "visible", enabled: true },
    ],
  },
});

function share(fields: Record<string, unknown>, withSecrets = false, chain: AuthLink[] = []) {
  return shareableRequest(normaliseRequestDocument({ url: "http://{{host}}/x", ...fields }), scope, chain, options, withSecrets);
}

const header = (request: ReturnType<typeof share>, name: string) => request.headers.find((entry) => entry.key.toLowerCase() === name)?.value;

describe("copying without secret values", () => {
  it("keeps a bearer token from a secret variable as a placeholder, and as itself when asked", () => {
    const auth = { type: "bearer", bearerToken: "{{sessionKey}}" };
    expect(header(share({ auth }), "authorization")).toBe("Bearer {{sessionKey}}");
    const typed = { type: "bearer", bearerToken: "abc.def.ghi" };
    expect(header(share({ auth: typed }), "authorization")).toBe("Bearer {{bearerToken}}");
    expect(header(share({ auth: typed }, true), "authorization")).toBe("Bearer abc.def.ghi");
  });

  it("keeps a token written as a reference as that reference", () => {
    expect(header(share({ headers: [{ key: "Authorization", value: "Bearer {{token}}", enabled: true }] }), "authorization")).toBe("Bearer {{token}}");
  });

  it("masks inherited basic credentials and sensitive headers", () => {
    const chain: AuthLink[] = [{ kind: "collection", id: "c", name: "C", auth: { type: "basic", basicUsername: "ann", basicPassword: "pw" } }];
    const request = share({ auth: { type: "inherit" }, headers: [{ key: "X-Api-Key", value: "k-1", enabled: true }, { key: "X-Plain", value: "{{plain}}", enabled: true }] }, false, chain);
    expect(header(request, "authorization")).toBe("Basic {{basicCredentials}}");
    expect(header(request, "x-api-key")).toBe("{{x-api-key}}");
    expect(header(request, "x-plain")).toBe("visible");
  });

  it("replaces secret-like JSON members, query values and URL credentials", () => {
    const request = share({
      method: "POST",
      url: "http://ann:pw@{{host}}/login?user=ann&api_key=k1",
      headers: [{ key: "Content-Type", value: "application/json", enabled: true }],
      body: { mode: "raw", raw: '{"user":"ann","password":"x","n":1.50}' },
    });
    expect(request.url).toBe("http://{{urlCredentials}}@api.test/login?user=ann&api_key={{api_key}}");
    expect(request.body).toEqual({ kind: "text", text: '{"user":"ann","password":"{{password}}","n":1.50}' });
  });

  it("never leaves a secret variable's value in the copy", () => {
    const request = share({ url: "http://{{host}}/x?s={{sessionKey}}", body: { mode: "raw", raw: "a {{sessionKey}} b" }, method: "POST" });
    const text = curl(request);
    expect(text).not.toContain("s3cr3t-session");
    expect(text).toContain("{{sessionKey}}");
  });
});
