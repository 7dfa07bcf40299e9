// The built-in sample collection: requests to a public request-and-response
// test service and a public fake-JSON service. Nothing here is fetched while the
// collection is made, so it is made just as well offline.
import type { CollectionData, KeyValue, Variable } from "../../core/contract";
import { defaultAuth, defaultBody, defaultRequest, type Auth, type Body, type RequestDocument } from "../../requests/document";
import { paramsFromUrl } from "../../requests/urlParts";
import * as scripts from "./scripts";

export const sampleName = "Larkspire Samples";

const testService = "https://httpbin.org";
const fakeJson = "https://jsonplaceholder.typicode.com";

export interface SampleRequest {
  kind: "request";
  name: string;
  data: RequestDocument;
}

export interface SampleFolder {
  kind: "folder";
  name: string;
  auth: Auth;
  description: string;
  children: SampleRequest[];
}

export interface SampleCollection {
  name: string;
  data: CollectionData;
  children: SampleFolder[];
}

interface RequestParts {
  method?: string;
  headers?: KeyValue[];
  body?: Partial<Body>;
  auth?: Auth;
  pathVariables?: KeyValue[];
  prerequest?: string;
  test?: string;
  description?: string;
}

const on = (key: string, value: string): KeyValue => ({ key, value, enabled: true });

function request(name: string, url: string, parts: RequestParts = {}): SampleRequest {
  const base = defaultRequest();
  const data: RequestDocument = {
    ...base,
    method: parts.method ?? "GET",
    url,
    params: paramsFromUrl(url),
    pathVariables: parts.pathVariables ?? [],
    headers: parts.headers ?? [],
    body: { ...defaultBody(), ...parts.body },
    auth: parts.auth ?? base.auth,
    scripts: { prerequest: parts.prerequest ?? "", test: parts.test ?? "" },
    description: parts.description ?? "",
  };
  return { kind: "request", name, data };
}

const folder = (name: string, children: SampleRequest[], auth = defaultAuth("inherit"), description = ""): SampleFolder => ({ kind: "folder", name, auth, description, children });

const postBody = JSON.stringify({ id: "{{$guid}}", createdAt: "{{$isoTimestamp}}", user: "{{user}}", tags: ["fast", "local"] }, null, 2);

const basics = () =>
  folder("Basics", [
  request("Get with query", "{{baseUrl}}/get?hello=world&lang=en"),
  request("Post JSON", "{{baseUrl}}/post", { method: "POST", body: { mode: "raw", language: "json", raw: postBody }, test: scripts.postJsonTests }),
  request("Put form", "{{baseUrl}}/put", {
    method: "PUT",
    body: { mode: "urlencoded", urlencoded: [on("name", "{{user}}"), on("speed", "fast"), { key: "debug", value: "1", enabled: false }] },
  }),
  request("Patch", "{{baseUrl}}/patch", { method: "PATCH", headers: [on("X-Request-Id", "{{$guid}}")] }),
  request("Delete", "{{baseUrl}}/delete", { method: "DELETE" }),
  request("Path variable", "{{baseUrl}}/anything/users/:userId", { pathVariables: [on("userId", "42")] }),
]);

const auth = () =>
  folder(
  "Auth",
  [
    request("Bearer from folder", "{{baseUrl}}/bearer"),
    request("Basic auth", "{{baseUrl}}/basic-auth/{{user}}/wuzo", { auth: { ...defaultAuth("basic"), basicUsername: "{{user}}", basicPassword: "wuzo" } }),
    request("API key in header", "{{baseUrl}}/headers", { auth: { ...defaultAuth("apikey"), apikeyKey: "X-Api-Key", apikeyValue: "{{token}}", apikeyIn: "header" } }),
    request("No auth", "{{baseUrl}}/bearer", { auth: defaultAuth("none") }),
  ],
  { ...defaultAuth("bearer"), bearerToken: "{{token}}" },
);

const responses = () =>
  folder("Responses", [
  request("Status 404", "{{baseUrl}}/status/404"),
  request("Delay 2 seconds", "{{baseUrl}}/delay/2"),
  request("Three redirects", "{{baseUrl}}/redirect/3"),
  request("Gzip", "{{baseUrl}}/gzip"),
  request("PNG image", "{{baseUrl}}/image/png"),
  request("HTML page", "{{baseUrl}}/html"),
  request("XML document", "{{baseUrl}}/xml"),
  request("Large JSON (5000 items)", `${fakeJson}/photos`),
  request("Connection refused", "http://127.0.0.1:9/", { description: "Nothing listens on port 9: the response, and the console, say why the request failed." }),
]);

const scriptsFolder = () =>
  folder(
  "Scripts",
  [
    request("Console output", "{{baseUrl}}/uuid", { prerequest: scripts.consolePreRequest, test: scripts.consoleTests }),
    request("pm.sendRequest", "{{baseUrl}}/headers", {
      headers: [on("X-Sample-Id", "{{requestId}}")],
      description: "The pre-request script sends a request of its own and puts what came back into the header of this one.",
      prerequest: scripts.sendRequestPreRequest,
      test: scripts.sendRequestTests,
    }),
    request("Chart in Visualize", `${fakeJson}/posts`, { test: scripts.chartTests }),
    request("Table in Visualize", `${fakeJson}/users`, { test: scripts.tableTests }),
  ],
  defaultAuth("inherit"),
  "Scripts run when a request is sent: **Pre-request** before it, **Tests** after the response.\n\nTheir output appears in the **Tests** tab of the response and in the console as the scripts run.",
);

const description = `# ${sampleName}

The requests of this collection go to a public HTTP request-and-response test service and a public fake-JSON REST service, and show what Larkspire can do.

| Folder | What it shows |
|---|---|
| Basics | methods, bodies, a path variable, \`{{$guid}}\` |
| Auth | Bearer from the folder, Basic, API key, no auth |
| Responses | 404, redirects, an image, HTML, XML, a large JSON, a refused connection |
| Scripts | tests, the console, \`pm.sendRequest\`, a chart and a table in **Visualize** |

Tips:

- Open the console from **View → Toggle Console** before sending to see every request and script line.
- **Request → Send and Save…** saves a response straight to a file: try it on **PNG image**.
- The collection's variables are on its **Variables** tab, opened by the gear next to its name.

[The online guide](https://larkspire.dev/guide)
`;

const variables: Variable[] = [
  { key: "baseUrl", value: testService, enabled: true },
  { key: "token", value: "fake-value-574", enabled: true, secret: true },
  { key: "user", value: "lark", enabled: true },
  { key: "requestId", value: "set by the pre-request script", enabled: true, description: "pm.sendRequest puts a fresh id here" },
];

export function sampleCollection(): SampleCollection {
  return {
    name: sampleName,
    data: { auth: defaultAuth("none"), description, variables, scripts: { prerequest: "", test: "" } },
    children: [basics(), auth(), responses(), scriptsFolder()],
  };
}
