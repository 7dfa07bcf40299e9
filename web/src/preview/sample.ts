// The sample workspace the browser preview starts with.
import type { Environment, FolderData, KeyValue, RequestData, Variable } from "../core/contract";
import type { PreviewData } from "./data";
import { addCollection, addItem } from "./workspace";

const acmeBase = "https://api.acme-store.example/v2";

const variable = (key: string, value: string, secret = false): Variable => ({ key, value, enabled: true, secret, description: "" });
const header = (key: string, value: string): KeyValue => ({ key, value, enabled: true });

function request(method: string, url: string, extra: Partial<RequestData> = {}): RequestData {
  return { method, url, params: [], headers: [], body: { mode: "none" }, auth: { type: "inherit" }, scripts: {}, description: "", ...extra };
}

type Tree = { folder: string; data?: FolderData; children: Tree[] } | { request: string; data: RequestData };

// The sample's ids are the same on every start, so kept tabs and tree state find their items again.
type NextId = () => string;

function plant(data: PreviewData, nextId: NextId, collectionId: string, parentId: string | null, nodes: Tree[]) {
  for (const node of nodes) {
    if ("request" in node) {
      addItem(data, { id: nextId(), collectionId, parentId, kind: "request", name: node.request, data: node.data });
    } else {
      const folder = addItem(data, { id: nextId(), collectionId, parentId, kind: "folder", name: node.folder, data: node.data ?? {} });
      plant(data, nextId, collectionId, folder.id, node.children);
    }
  }
}

const acmeTree: Tree[] = [
  {
    folder: "Auth",
    children: [
      { request: "Sign in", data: request("POST", "{{baseUrl}}/auth/login", { auth: { type: "none" } }) },
      { request: "Refresh token", data: request("POST", "{{baseUrl}}/auth/token") },
      { request: "Sign out", data: request("POST", "{{baseUrl}}/auth/logout") },
    ],
  },
  {
    folder: "Users",
    data: { description: "Everything about the store's customers." },
    children: [
      {
        request: "List users",
        data: request("GET", "{{baseUrl}}/users?page=1&limit=20", {
          params: [
            { key: "page", value: "1", enabled: true },
            { key: "limit", value: "20", enabled: true },
          ],
          headers: [header("Accept", "application/json")],
          description: "Lists users page by page.",
          scripts: { test: 'pm.test("status is 200", () => pm.response.to.have.status(200));' },
          examples: 2,
        }),
      },
      { request: "Get user", data: request("GET", "{{baseUrl}}/users/42") },
      { request: "Create user", data: request("POST", "{{baseUrl}}/users", { body: { mode: "raw", raw: '{"name":"Ada"}' } }) },
      { request: "Update user", data: request("PUT", "{{baseUrl}}/users/42") },
      { request: "Delete user", data: request("DELETE", "{{baseUrl}}/users/42") },
    ],
  },
  {
    folder: "Orders",
    children: [
      { request: "List orders", data: request("GET", "{{baseUrl}}/orders") },
      { request: "Get order", data: request("GET", "{{baseUrl}}/orders/{{orderId}}") },
      { request: "Orders by month", data: request("GET", "{{baseUrl}}/orders/stats") },
      {
        folder: "Refunds",
        data: { auth: { type: "apikey", apikeyKey: "X-Api-Key", apikeyValue: "{{refundKey}}", apikeyIn: "header" } },
        children: [{ request: "List refunds", data: request("GET", "{{baseUrl}}/refunds") }],
      },
    ],
  },
  {
    folder: "Misc",
    children: [
      { request: "List users (old)", data: request("GET", "{{baseUrl}}/users?page=1") },
      { request: "Get user copy", data: request("GET", "{{baseUrl}}/users/42") },
    ],
  },
  { request: "Health check", data: request("GET", "{{baseUrl}}/health", { auth: { type: "none" } }) },
  { request: "Upload avatar", data: request("POST", "{{baseUrl}}/users/42/avatar", { auth: { type: "oauth2" } }) },
];

const billingTree: Tree[] = [
  {
    folder: "Invoices",
    children: [
      { request: "List invoices", data: request("GET", "{{billingUrl}}/invoices") },
      { request: "Create invoice", data: request("POST", "{{billingUrl}}/invoices") },
    ],
  },
  { request: "Webhooks", data: request("OPTIONS", "{{billingUrl}}/webhooks") },
];

const environments: Environment[] = [
  { id: "globals", name: "Globals", isGlobal: true, sort: -1, variables: [variable("email", "ada@example.com")] },
  {
    id: "env-development",
    name: "Development",
    isGlobal: false,
    sort: 0,
    variables: [variable("baseUrl", "http://localhost:8080/v2"), variable("password", "stg-lockpick", true), variable("refundKey", "qz_stg_4")],
  },
  { id: "env-production", name: "Production", isGlobal: false, sort: 1, variables: [variable("baseUrl", acmeBase)] },
];

export function plantSampleWorkspace(data: PreviewData): void {
  data.sample = true;
  let planted = 0;
  const nextId = () => `sample-${++planted}`;
  const acme = addCollection(data, "Acme Store API", {
    description: "The public API of the Acme online store.",
    auth: { type: "bearer", bearerToken: "{{accessToken}}" },
    scripts: { prerequest: 'pm.variables.set("requestedAt", Date.now());' },
    variables: [variable("baseUrl", acmeBase), variable("orderId", "1001"), variable("accessToken", "eyJqQ2vLt8ZpWn4RsKdY.solo", true)],
  }, nextId());
  plant(data, nextId, acme.id, null, acmeTree);
  const billing = addCollection(data, "Billing Service", { variables: [variable("billingUrl", "https://billing.example/api")] }, nextId());
  plant(data, nextId, billing.id, null, billingTree);
  for (const environment of environments) data.environments.set(environment.id, environment);
}
