// The 20k-request workspace of the window benchmarks (50 collections of 40 folders
// of 10 requests), written straight into the database the program made, and the
// resident memory of the program's processes read from /proc.
import { execFileSync } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";

export const workspaceShape = { collections: 50, foldersPerCollection: 40, requestsPerFolder: 10 };
export const workspaceItems =
  workspaceShape.collections * workspaceShape.foldersPerCollection * (1 + workspaceShape.requestsPerFolder);

export function fillWorkspace(dataDir, extraSql = "") {
  const { collections, foldersPerCollection, requestsPerFolder } = workspaceShape;
  const request = JSON.stringify({
    method: "POST",
    url: "{{base}}/users/{{id}}/orders?page={{page}}",
    headers: [{ key: "Authorization", value: "Bearer {{token}}", enabled: true, description: "" }],
    body: { mode: "raw", raw: '{"name":"{{name}}"}', language: "json" },
    auth: { type: "inherit" },
    description: "Creates an order",
  }).replaceAll("'", "''");
  const sql = `PRAGMA busy_timeout = 10000;
    BEGIN;
    WITH RECURSIVE c(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM c WHERE n + 1 < ${collections})
    INSERT INTO collections (id, name, sort, data, created_at, updated_at)
      SELECT printf('c-%03d', n), printf('Collection %d', n), n, '{}', 0, 0 FROM c;
    WITH RECURSIVE f(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM f WHERE n + 1 < ${collections * foldersPerCollection})
    INSERT INTO items (id, collection_id, parent_id, kind, name, sort, method, url, data, created_at, updated_at)
      SELECT printf('f-%05d', n), printf('c-%03d', n / ${foldersPerCollection}), NULL, 'folder',
             printf('Folder %d', n), n % ${foldersPerCollection}, NULL, NULL, '{"auth":{"type":"inherit"}}', 0, 0 FROM f;
    WITH RECURSIVE r(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM r WHERE n + 1 < ${collections * foldersPerCollection * requestsPerFolder})
    INSERT INTO items (id, collection_id, parent_id, kind, name, sort, method, url, data, created_at, updated_at)
      SELECT printf('r-%06d', n), printf('c-%03d', n / ${foldersPerCollection * requestsPerFolder}),
             printf('f-%05d', n / ${requestsPerFolder}), 'request', printf('Create order %d', n), n % ${requestsPerFolder},
             'POST', printf('{{base}}/users/{{id}}/orders/%d?page={{page}}', n), '${request}', 0, 0 FROM r;
    ${extraSql}
    COMMIT;`;
  execFileSync("sqlite3", [join(dataDir, "larkspire.db"), sql]);
}

function parentOf(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
  return Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
}

function childrenOf(pid) {
  const found = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (parentOf(entry) === pid) found.push(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  return found;
}

// Name and resident kilobytes of one process; none once it is gone.
export function residentOf(pid) {
  try {
    const status = readFileSync(`/proc/${pid}/status`, "utf8");
    return { pid, name: /^Name:\s+(.*)$/m.exec(status)[1], kb: Number(/^VmRSS:\s+(\d+)/m.exec(status)?.[1] ?? 0) };
  } catch {
    return null;
  }
}

// The program started by the WebDriver process.
export function programPid(driverPid, binary) {
  for (const pid of childrenOf(driverPid)) {
    try {
      if (readFileSync(`/proc/${pid}/cmdline`, "utf8").startsWith(binary)) return pid;
    } catch {
      // gone meanwhile
    }
  }
  throw new Error("the program is not running");
}

// The program and every process below it (its web and network processes).
export function programTree(programPid) {
  const all = [residentOf(programPid)].filter(Boolean);
  for (let i = 0; i < all.length; i++) all.push(...childrenOf(all[i].pid).map(residentOf).filter(Boolean));
  return all;
}

// Resident kilobytes of the program's web processes.
export function webProcessResidentKb(programPid) {
  return programTree(programPid)
    .filter((p) => p.name.startsWith("WebKitWebProces"))
    .reduce((sum, p) => sum + p.kb, 0);
}
