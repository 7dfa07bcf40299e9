// The page's contract with the core: every command the core registers, its
// argument keys (in the order a member takes them) and the shape of its answer.
// A command joins here together with its core side; a test compares the names
// with the core's command table.

export type Json = null | boolean | number | string | Json[] | { [key: string]: Json };
export type Args = Record<string, unknown>;
export type Unlisten = () => void;

// --- Shared rows -----------------------------------------------------------

export interface Variable {
  key: string;
  value: string;
  enabled: boolean;
  secret?: boolean;
  description?: string;
}

export interface KeyValue {
  key: string;
  value: string;
  enabled?: boolean;
  description?: string;
}

// An auth setting; `postmanType` and `postmanRaw` keep an imported one the core has no kind for.
export interface Auth {
  type: string;
  bearerToken?: string;
  basicUsername?: string;
  basicPassword?: string;
  apikeyKey?: string;
  apikeyValue?: string;
  apikeyIn?: string;
  postmanType?: string;
  postmanRaw?: unknown;
  [field: string]: unknown;
}
export interface Scripts {
  prerequest?: string;
  test?: string;
}

// The stored request document; the editor parts fill in its members.
export interface RequestData {
  method: string;
  url: string;
  params?: KeyValue[];
  headers?: KeyValue[];
  body?: { mode: string; [field: string]: unknown };
  auth?: Auth;
  scripts?: Scripts;
  settings?: Record<string, unknown>;
  description?: string;
  examples?: number;
  [field: string]: unknown;
}

export interface FolderData {
  description?: string;
  auth?: Auth;
  scripts?: Scripts;
  [field: string]: unknown;
}

export interface CollectionData {
  description?: string;
  auth?: Auth;
  variables?: Variable[];
  scripts?: Scripts;
  [field: string]: unknown;
}

export interface CollectionRow {
  id: string;
  name: string;
  sort: number;
  data: CollectionData;
}

export interface ItemRow {
  id: string;
  collectionId: string;
  parentId: string | null;
  kind: "folder" | "request";
  name: string;
  sort: number;
  method: string | null;
  url: string | null;
  auth: Auth | null;
  scripts: Scripts | null;
}

export interface Environment {
  id: string;
  name: string;
  isGlobal: boolean;
  sort: number;
  variables: Variable[];
}

export interface Workspace {
  collections: CollectionRow[];
  items: ItemRow[];
  environments: Environment[];
}

export interface RequestRecord {
  id: string;
  collectionId: string;
  parentId: string | null;
  name: string;
  data: RequestData;
}

export interface ItemRecords {
  requests: RequestRecord[];
  folders: FolderRecord[];
}

export interface FolderRecord {
  id: string;
  collectionId: string;
  parentId: string | null;
  name: string;
  data: FolderData;
}

export interface DataChange<T> {
  id: string;
  data: T;
}

export interface Changes {
  requests: DataChange<RequestData>[];
  folders: DataChange<FolderData>[];
  collections: DataChange<CollectionData>[];
  environments: DataChange<Variable[]>[];
}

export type NodeKind = "collection" | "folder" | "request";

// --- Application -------------------------------------------------------------

export interface AppInfo {
  version: string;
  dataDir: string;
  userAgent: string;
  backupDir: string;
}

export interface Proxy {
  mode: "off" | "system" | "custom";
  url: string;
  username: string;
  password: string;
  bypass: string;
}

export interface ClientCert {
  host: string;
  cert: string;
  key: string;
  passphrase: string;
  enabled: boolean;
}

export interface Network {
  proxy: Proxy;
  caFile: string;
  clientCerts: ClientCert[];
}

export interface SystemProxy {
  http: string | null;
  https: string | null;
  socks: string | null;
  bypass: string[];
  excludeSimple: boolean;
  pacUrl: string | null;
  autoDiscovery: boolean;
}

export type UpdateState = "disabled" | "idle" | "checking" | "upToDate" | "downloading" | "ready" | "error";

export interface UpdateStatus {
  state: UpdateState;
  version?: string | null;
  checkedAt?: number | null;
  message?: string | null;
  percent?: number | null;
  notes?: string | null;
}

// --- Records -----------------------------------------------------------------

export interface HistoryEntry {
  id: number;
  createdAt: number;
  itemId: string | null;
  name: string | null;
  method: string;
  url: string;
  status: number | null;
  size: number | null;
  durationMs: number | null;
  error: string | null;
}

export interface HistoryDetail {
  entry: HistoryEntry;
  request: unknown;
  response: unknown;
  hasBody: boolean;
}

export interface Cookie {
  domain: string;
  includeSubdomains?: boolean;
  path: string;
  name: string;
  value: string;
  secure: boolean;
  httpOnly?: boolean;
  expires: number | null;
  [field: string]: unknown;
}

export interface CookieKey {
  domain: string;
  path: string;
  name: string;
}

// A saved example as the core lists it: `id` null for one kept in the imported request document.
export interface ExampleRow {
  id: string | null;
  name: string;
  code: number | null;
  status: string;
  headers: KeyValue[];
  body: string;
  language: string;
  request: string | null;
  requestBody?: string;
  recorded?: boolean;
}

export type Example = ExampleRow;

// What `save_response_example` keeps: headers as [name, value], the request the response answered.
export interface NewExample {
  name: string;
  code: number;
  status: string;
  headers: [string, string][];
  body: string;
  language: string;
  request: RequestData;
}

// A schedule as the core keeps it; `data` is the page's own settings of it.
export interface ScheduleRow {
  id: string;
  collectionId: string;
  folderId?: string | null;
  data: unknown;
  createdAt: number;
}

export interface RunRow {
  id: string;
  scheduleId: string;
  startedAt: number;
  summary: unknown;
}

export interface NewRun extends RunRow {
  steps: unknown[];
}

export interface VariableUse {
  name: string;
  // How often the name occurs, and in how many of the collection, its folders and requests.
  count: number;
  items: number;
}

export interface DuplicateGroup {
  endpoint: string;
  members: { id: string; name: string; location: string; differs: string[]; copyOf: string | null }[];
}

export interface SimilarRequest {
  id: string;
  name: string;
  location: string;
  identical: boolean;
}

// --- Backups -------------------------------------------------------------------

export interface BackupManifest {
  app?: string;
  version: string;
  schema?: number;
  createdAt: number;
  vault: boolean;
  counts: { collections: number; requests: number; environments: number; history: number; cookies: number };
}

export interface Backup {
  path: string;
  size: number;
  manifest: BackupManifest;
}

export interface BackupAutoState {
  dir: string;
  count: number;
  last: number | null;
}

// --- Imports -------------------------------------------------------------------

export interface MergeCounts {
  added: number;
  updated: number;
  kept: number;
  same: number;
  onlyYours: number;
}

export interface ImportReport {
  collections: { id: string; name: string; schema: string; folders: number; requests: number; variables: number; source: string; duplicate: boolean; merge: MergeCounts | null }[];
  environments: { id: string; name: string; variables: number; isGlobal: boolean; source: string; merge: MergeCounts | null }[];
  skipped: { source: string; reason: string }[];
  unsupported: { feature: string; count: number; note: string; examples: string[] }[];
  warnings: { source: string; location: string; message: string }[];
  warningsTruncated: number;
  documents: number;
}

// One item of a merge plan the user decides on.
export interface MergePlanItem {
  key: string;
  kind: "collection" | "folder" | "request";
  name: string;
  location: string[];
  status: "changed" | "new";
  differs: string[];
  reason: "theirs" | "yours" | "both" | "nobase";
  suggested: string;
  incoming?: RequestData;
  existing?: { id: string; location: string[] };
  similar?: { id: string; name: string; location: string[] };
}

export interface MergePlan {
  key: string;
  kind: "collection" | "environment" | "globals";
  name: string;
  source: string;
  target: { id: string; name: string; location: string };
  sameId: boolean;
  items: MergePlanItem[];
  same: string[];
  onlyYours: string[];
  variables: { key: string; old: string; new: string; secret: boolean }[];
  addedVariables: string[];
}

export interface MergeDecision {
  key: string;
  asCopy: boolean;
  choices: Record<string, string>;
  variables: Record<string, "old" | "new">;
}

export type ImportAnswer = { report: ImportReport } | { merge: { token: string; plans: MergePlan[] } };

export interface PostmanListedItem {
  uid: string;
  name: string;
  imported: boolean;
}

export interface PostmanWorkspace {
  id: string;
  name: string;
  kind: string;
  collections: PostmanListedItem[];
  environments: PostmanListedItem[];
  globals: number;
}

export interface PostmanAccount {
  user: string;
  workspaces: PostmanWorkspace[];
}

export interface PostmanPick {
  kind: "collection" | "environment" | "globals";
  uid: string;
  name: string;
}

// --- Sending -----------------------------------------------------------------

export type OutBody =
  | { kind: "none" }
  | { kind: "text"; text: string }
  | { kind: "multipart"; parts: MultipartPart[] }
  | { kind: "file"; path: string };

export interface MultipartPart {
  name: string;
  value?: string;
  filePath?: string;
  contentType?: string;
}

export interface HttpOptions {
  followRedirects: boolean;
  maxRedirects: number;
  verifyTls: boolean;
  timeoutMs: number;
  httpVersion: string;
  cookies: boolean;
}

export interface HeaderPair {
  key: string;
  value: string;
}

export interface WireRequest {
  method: string;
  url: string;
  headers: HeaderPair[];
  body: OutBody;
  options: HttpOptions;
}

// What `send_request` sends: the wire request, the call's id, and the file the answer is saved to.
export interface HttpRequest extends WireRequest {
  execId: string;
  saveTo?: string;
}

// The history entry a send writes: the request document as the tab had it.
export interface HistoryInput {
  itemId: string | null;
  name: string | null;
  request: unknown;
}
export interface Timings {
  dns: number;
  tcp: number;
  tls: number;
  wait: number;
  download: number;
  redirect: number;
  total: number;
}
export interface LogLine {
  kind: "info" | "in" | "out";
  text: string;
}
export type BodyKind = "empty" | "json" | "xml" | "html" | "javascript" | "image" | "csv" | "text" | "binary";
export interface ResponseMeta {
  execId: string;
  status: number;
  statusText: string;
  httpVersion: string;
  headers: [string, string][];
  url: string;
  remoteAddress: string;
  bodySize: number;
  headersSize: number;
  contentType: string;
  bodyKind: BodyKind;
  charset: string | null;
  redirects: number;
  log: LogLine[];
  logTruncated: boolean;
  historyId: number | null;
  // Why the send is missing from the history, when it could not be kept there.
  historyError?: string;
  savedTo?: string | null;
  timings: Timings;
  jar: { saved: number; removed: number } | null;
  stream?: { events: number; end: "closed" | "stopped" | "timeout" | "broken"; message?: string } | null;
  [field: string]: unknown;
}
export type StreamEvent = { at: number; event: string; data: string; id?: string; retry?: number; size: number; cut?: boolean };

// A WebSocket connection the page opens, and what goes over it.
export interface WsRequest {
  connId: string;
  url: string;
  headers: { key: string; value: string }[];
  protocols: string[];
  verifyTls: boolean;
  timeoutMs: number;
}
export type WsOutgoing = { kind: "text"; text: string } | { kind: "binary"; base64: string };
export type SocketEvent =
  | { type: "connected"; at: number; ms: number; status: number; headers: [string, string][]; protocol: string }
  | { type: "message"; at: number; out: boolean; binary: boolean; size: number; text?: string; head?: string; cut: boolean }
  | { type: "closed"; at: number; code: number | null; reason: string; byServer: boolean }
  | { type: "error"; at: number; message: string; status?: number; headers?: [string, string][] };

// A collection's mock server: its routes, its call log, and the recording setting.
export interface MockRoute {
  method: string;
  path: string;
  status: number;
  example: string;
  request: string;
  requestId: string;
}
export interface MockStarted {
  port: number;
  routes: MockRoute[];
}
export interface MockLogEntry {
  id: number;
  at: number;
  method: string;
  path: string;
  status: number;
  ms: number;
  example?: string;
  request?: string;
  requestId?: string;
  note?: string;
  live?: boolean;
  created?: ItemRow[];
  saved?: "new" | "updated";
  examples?: number;
  // Calls of this batch the core left out, on its first entry.
  skipped?: number;
}
export interface Recording {
  target: string;
  variable: string | null;
  options: { followRedirects: boolean; maxRedirects: number; verifyTls: boolean; timeoutMs: number; httpVersion: string; cookies: boolean };
}

export interface SendError {
  kind: string;
  message: string;
  timings: Timings | null;
  log: LogLine[];
  historyId: number | null;
  historyError?: string;
}

// --- The command table -----------------------------------------------------------

interface Cmd<A extends Args, R> {
  args: A;
  result: R;
}
type None = Record<never, never>;

export interface Commands {
  app_info: Cmd<None, AppInfo>;
  // The resident memory of the window's web process; null where there is none to read.
  page_memory: Cmd<None, { bytes: number | null }>;
  set_language: Cmd<{ lang: "en" | "ru" }, null>;
  set_network: Cmd<{ network: Network }, null>;
  system_proxy: Cmd<None, SystemProxy>;
  visualization_page: Cmd<{ html: string }, string>;
  notify: Cmd<{ id: string; title: string; body: string }, null>;
  notify_permission: Cmd<None, string>;
  notify_ask: Cmd<None, string>;
  notify_settings: Cmd<None, null>;
  update_status: Cmd<None, UpdateStatus>;
  update_check: Cmd<{ beta: boolean }, UpdateStatus>;
  update_install: Cmd<None, null>;
  load_workspace: Cmd<None, Workspace>;

  get_request: Cmd<{ id: string }, RequestRecord>;
  get_folder: Cmd<{ id: string }, FolderRecord>;
  records: Cmd<{ collectionId: string | null }, ItemRecords>;
  create_collection: Cmd<{ name: string; data: CollectionData | null }, CollectionRow>;
  save_collection: Cmd<{ id: string; name: string; data: CollectionData }, CollectionRow>;
  create_request: Cmd<{ collectionId: string; parentId: string | null; name: string; data: RequestData }, ItemRow>;
  create_folder: Cmd<{ collectionId: string; parentId: string | null; name: string }, ItemRow>;
  save_request: Cmd<{ id: string; name: string; data: RequestData }, ItemRow>;
  save_folder: Cmd<{ id: string; name: string; data: FolderData }, ItemRow>;
  move_item: Cmd<{ id: string; collectionId: string; parentId: string | null; index: number }, ItemRow[]>;
  duplicate_item: Cmd<{ id: string }, { id: string; items: ItemRow[] }>;
  rename_node: Cmd<{ kind: NodeKind; id: string; name: string }, null>;
  reorder_collections: Cmd<{ ids: string[] }, null>;
  delete_node: Cmd<{ kind: NodeKind; id: string }, null>;
  save_changes: Cmd<{ changes: Changes }, null>;
  create_environment: Cmd<{ name: string; variables: Variable[] | null }, Environment>;
  save_environment: Cmd<{ id: string; name: string; variables: Variable[] }, Environment>;
  delete_environment: Cmd<{ id: string }, null>;
  kv_get: Cmd<{ key: string }, string | null>;
  kv_set: Cmd<{ key: string; value: string }, null>;
  history_list: Cmd<{ limit: number | null; before: number | null }, HistoryEntry[]>;
  history_get: Cmd<{ id: number }, HistoryDetail>;
  history_delete: Cmd<{ id: number }, null>;
  history_clear: Cmd<None, null>;
  cookies_list: Cmd<None, Cookie[]>;
  cookie_save: Cmd<{ cookie: Cookie; original: CookieKey | null }, Cookie>;
  cookie_delete: Cmd<{ domain: string; path: string; name: string }, null>;
  cookies_clear: Cmd<{ domain: string | null }, null>;
  request_examples: Cmd<{ id: string }, Example[]>;
  collection_examples: Cmd<{ id: string }, Record<string, Example[]>>;
  collection_openapi: Cmd<{ id: string }, { openapi: unknown; components: unknown; operations: unknown } | null>;
  variable_usage: Cmd<{ collectionId: string }, VariableUse[]>;
  schedules_list: Cmd<None, ScheduleRow[]>;
  schedule_save: Cmd<{ schedule: ScheduleRow }, ScheduleRow>;
  schedule_delete: Cmd<{ id: string }, null>;
  run_save: Cmd<{ run: NewRun }, null>;
  runs_list: Cmd<{ scheduleId: string | null; limit: number | null }, RunRow[]>;
  run_steps: Cmd<{ id: string }, unknown[]>;
  runs_clear: Cmd<{ scheduleId: string }, null>;

  backup_create: Cmd<{ path: string; password: string | null }, Backup>;
  backup_inspect: Cmd<{ path: string }, Backup>;
  backup_restore: Cmd<{ path: string; password: string | null; stamp: string; dir: string | null }, null>;
  backup_auto: Cmd<{ dir: string | null; stamp: string; keep: number; everyHours: number }, Backup | null>;
  backup_auto_state: Cmd<{ dir: string | null }, BackupAutoState>;
  find_duplicates: Cmd<{ collectionId: string }, DuplicateGroup[]>;
  similar_requests: Cmd<{ collectionId: string; data: RequestData; except: string | null }, SimilarRequest[]>;
  save_response_example: Cmd<{ id: string; example: NewExample }, Example[]>;
  delete_response_example: Cmd<{ id: string }, null>;

  send_request: Cmd<{ request: HttpRequest; history: HistoryInput | null; onEvents: ChannelHandle | null }, ResponseMeta>;
  cancel_request: Cmd<{ execId: string }, unknown>;
  ws_connect: Cmd<{ request: WsRequest; onEvent: ChannelHandle | null }, null>;
  ws_send: Cmd<{ connId: string; message: WsOutgoing }, null>;
  ws_close: Cmd<{ connId: string; code: number | null; reason: string | null }, null>;
  mock_start: Cmd<{ collectionId: string; port: number | null; delay: number; onEvent: ChannelHandle | null }, MockStarted>;
  mock_stop: Cmd<{ collectionId: string }, null>;
  mock_record: Cmd<{ collectionId: string; recording: Recording | null }, null>;
  mock_set_delay: Cmd<{ collectionId: string; delay: number }, null>;
  mock_routes: Cmd<{ collectionId: string }, MockRoute[]>;
  mock_running: Cmd<None, Record<string, number>>;
  load_start: Cmd<{ plan: Json; scheduleId: string | null; onEvent: ChannelHandle | null }, null>;
  load_stop: Cmd<{ id: string }, null>;
  load_runs_list: Cmd<{ collectionId: string; folderId: string | null }, Json[]>;
  load_run_delete: Cmd<{ id: string }, null>;
  load_runs_clear: Cmd<{ collectionId: string; folderId: string | null }, null>;
  load_run_points: Cmd<{ id: string }, Json>;
  load_window: Cmd<{ id: string; from: number; to: number }, { total: Json; totals: Json[] }>;
  check_load_schedule: Cmd<{ scheduleId: string; collectionId: string; folderId: string | null }, null>;
  response_body: Cmd<{ execId: string | null; historyId: number | null; pretty: boolean }, ArrayBuffer>;
  save_response_body: Cmd<{ execId: string | null; historyId: number | null; path: string }, null>;

  postman_import_cancel: Cmd<None, null>;
  postman_account: Cmd<{ key: string }, PostmanAccount>;
  postman_import: Cmd<{ key: string; picks: PostmanPick[] }, ImportAnswer>;
  import_paths: Cmd<{ paths: string[] }, ImportAnswer>;
  import_text: Cmd<{ text: string }, ImportAnswer>;
  import_apply: Cmd<{ token: string; decisions: MergeDecision[] }, ImportReport>;
  import_discard: Cmd<{ token: string }, null>;
  export_collection: Cmd<{ id: string; path: string }, number>;
  export_environment: Cmd<{ id: string; path: string; includeSecrets: boolean | null }, null>;

  open_url: Cmd<{ url: string }, null>;
  reveal_file: Cmd<{ path: string }, null>;
  copy_load_report: Cmd<{ text: string }, null>;
  save_load_report: Cmd<{ path: string; text: string }, null>;
  save_text_file: Cmd<{ path: string; text: string }, null>;
}

export type CommandName = keyof Commands;
export type ArgsOf<K extends CommandName> = Commands[K]["args"];
export type ResultOf<K extends CommandName> = Commands[K]["result"];

// Member name and argument keys of every command, in the order the member takes them.
export const commandTable = {
  app_info: { member: "appInfo", keys: [] },
  page_memory: { member: "pageMemory", keys: [] },
  set_language: { member: "setLanguage", keys: ["lang"] },
  set_network: { member: "setNetwork", keys: ["network"] },
  system_proxy: { member: "systemProxy", keys: [] },
  visualization_page: { member: "visualizationPage", keys: ["html"] },
  notify: { member: "notify", keys: ["id", "title", "body"] },
  notify_permission: { member: "notifyPermission", keys: [] },
  notify_ask: { member: "notifyAsk", keys: [] },
  notify_settings: { member: "notifySettings", keys: [] },
  update_status: { member: "updateStatus", keys: [] },
  update_check: { member: "updateCheck", keys: ["beta"] },
  update_install: { member: "updateInstall", keys: [] },
  load_workspace: { member: "loadWorkspace", keys: [] },

  get_request: { member: "getRequest", keys: ["id"] },
  get_folder: { member: "getFolder", keys: ["id"] },
  records: { member: "records", keys: ["collectionId"] },
  create_collection: { member: "createCollection", keys: ["name", "data"] },
  save_collection: { member: "saveCollection", keys: ["id", "name", "data"] },
  create_request: { member: "createRequest", keys: ["collectionId", "parentId", "name", "data"] },
  create_folder: { member: "createFolder", keys: ["collectionId", "parentId", "name"] },
  save_request: { member: "saveRequest", keys: ["id", "name", "data"] },
  save_folder: { member: "saveFolder", keys: ["id", "name", "data"] },
  move_item: { member: "moveItem", keys: ["id", "collectionId", "parentId", "index"] },
  duplicate_item: { member: "duplicateItem", keys: ["id"] },
  rename_node: { member: "renameNode", keys: ["kind", "id", "name"] },
  reorder_collections: { member: "reorderCollections", keys: ["ids"] },
  delete_node: { member: "deleteNode", keys: ["kind", "id"] },
  save_changes: { member: "saveChanges", keys: ["changes"] },
  create_environment: { member: "createEnvironment", keys: ["name", "variables"] },
  save_environment: { member: "saveEnvironment", keys: ["id", "name", "variables"] },
  delete_environment: { member: "deleteEnvironment", keys: ["id"] },
  kv_get: { member: "kvGet", keys: ["key"] },
  kv_set: { member: "kvSet", keys: ["key", "value"] },
  history_list: { member: "historyList", keys: ["limit", "before"] },
  history_get: { member: "historyGet", keys: ["id"] },
  history_delete: { member: "historyDelete", keys: ["id"] },
  history_clear: { member: "historyClear", keys: [] },
  cookies_list: { member: "cookiesList", keys: [] },
  cookie_save: { member: "cookieSave", keys: ["cookie", "original"] },
  cookie_delete: { member: "cookieDeleteByKey", keys: ["domain", "path", "name"] },
  cookies_clear: { member: "cookiesClear", keys: ["domain"] },
  request_examples: { member: "requestExamples", keys: ["id"] },
  collection_examples: { member: "collectionExamples", keys: ["id"] },
  collection_openapi: { member: "collectionOpenapi", keys: ["id"] },
  variable_usage: { member: "variableUsage", keys: ["collectionId"] },
  schedules_list: { member: "schedulesList", keys: [] },
  schedule_save: { member: "scheduleSave", keys: ["schedule"] },
  schedule_delete: { member: "scheduleDelete", keys: ["id"] },
  run_save: { member: "runSave", keys: ["run"] },
  runs_list: { member: "runsList", keys: ["scheduleId", "limit"] },
  run_steps: { member: "runSteps", keys: ["id"] },
  runs_clear: { member: "runsClear", keys: ["scheduleId"] },

  backup_create: { member: "backupCreate", keys: ["path", "password"] },
  backup_inspect: { member: "backupInspect", keys: ["path"] },
  backup_restore: { member: "backupRestore", keys: ["path", "password", "stamp", "dir"] },
  backup_auto: { member: "backupAuto", keys: ["dir", "stamp", "keep", "everyHours"] },
  backup_auto_state: { member: "backupAutoState", keys: ["dir"] },
  find_duplicates: { member: "findDuplicates", keys: ["collectionId"] },
  similar_requests: { member: "similarRequests", keys: ["collectionId", "data", "except"] },
  save_response_example: { member: "saveResponseExample", keys: ["id", "example"] },
  delete_response_example: { member: "deleteResponseExample", keys: ["id"] },

  send_request: { member: "sendRequestRaw", keys: ["request", "history", "onEvents"] },
  cancel_request: { member: "cancelRequest", keys: ["execId"] },
  ws_connect: { member: "wsConnectRaw", keys: ["request", "onEvent"] },
  ws_send: { member: "wsSend", keys: ["connId", "message"] },
  ws_close: { member: "wsClose", keys: ["connId", "code", "reason"] },
  mock_start: { member: "mockStartRaw", keys: ["collectionId", "port", "delay", "onEvent"] },
  mock_stop: { member: "mockStop", keys: ["collectionId"] },
  mock_record: { member: "mockRecord", keys: ["collectionId", "recording"] },
  mock_set_delay: { member: "mockSetDelay", keys: ["collectionId", "delay"] },
  mock_routes: { member: "mockRoutes", keys: ["collectionId"] },
  mock_running: { member: "mockRunning", keys: [] },
  load_start: { member: "loadStartRaw", keys: ["plan", "scheduleId", "onEvent"] },
  load_stop: { member: "loadStop", keys: ["id"] },
  load_runs_list: { member: "loadRunsList", keys: ["collectionId", "folderId"] },
  load_run_delete: { member: "loadRunDelete", keys: ["id"] },
  load_runs_clear: { member: "loadRunsClear", keys: ["collectionId", "folderId"] },
  load_run_points: { member: "loadRunPoints", keys: ["id"] },
  load_window: { member: "loadWindow", keys: ["id", "from", "to"] },
  check_load_schedule: { member: "checkLoadSchedule", keys: ["scheduleId", "collectionId", "folderId"] },
  response_body: { member: "responseBody", keys: ["execId", "historyId", "pretty"] },
  save_response_body: { member: "saveResponseBody", keys: ["execId", "historyId", "path"] },

  postman_import_cancel: { member: "postmanImportCancel", keys: [] },
  postman_account: { member: "postmanAccount", keys: ["key"] },
  postman_import: { member: "postmanImportRaw", keys: ["key", "picks"] },
  import_paths: { member: "importPaths", keys: ["paths"] },
  import_text: { member: "importText", keys: ["text"] },
  import_apply: { member: "importApply", keys: ["token", "decisions"] },
  import_discard: { member: "importDiscard", keys: ["token"] },
  export_collection: { member: "exportCollection", keys: ["id", "path"] },
  export_environment: { member: "exportEnvironment", keys: ["id", "path", "includeSecrets"] },

  open_url: { member: "openUrl", keys: ["url"] },
  reveal_file: { member: "revealFile", keys: ["path"] },
  copy_load_report: { member: "copyLoadReport", keys: ["text"] },
  save_load_report: { member: "saveLoadReport", keys: ["path", "text"] },
  save_text_file: { member: "saveTextFile", keys: ["path", "text"] },
} as const satisfies { [K in CommandName]: { member: string; keys: readonly (keyof ArgsOf<K> & string)[] } };

// Commands whose trailing arguments may be left out by the caller (sent as null).
export const trailingOptional = [
  "create_collection",
  "create_environment",
  "history_list",
  "runs_list",
  "cookie_save",
  "cookies_clear",
  "export_environment",
] as const satisfies readonly CommandName[];

// --- Events ----------------------------------------------------------------

export interface Events {
  menu: string;
  "mcp-event": unknown;
  "update-status": UpdateStatus;
  "keyring-unavailable": { message: string };
  "folder-status": unknown;
  "postman-import": { done: number; total: number; name: string };
  "import-progress": { done: number; total: number };
  "cloud-sync": unknown;
  "cloud-keys": unknown;
  "cloud-roles": void;
  "cloud-signed-out": void;
  "cloud-members": string;
  "cloud-invitations": void;
}

export type EventName = keyof Events;

// --- Channels and shell calls ------------------------------------------------------

// What a channel argument is on the wire.
export interface ChannelHandle {
  readonly channel: number;
}

export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface PickPathsOptions {
  directory?: boolean;
  multiple?: boolean;
  filters?: FileFilter[];
  title?: string;
  defaultPath?: string;
}

export interface PickSavePathOptions {
  defaultPath?: string;
  filters?: FileFilter[];
  title?: string;
}

// The shell's own commands the page calls, with the argument keys each takes;
// the page sends these keys and no others.
export const shellCommandTable = {
  "plugin:dialog|open": { keys: ["directory", "multiple", "filters", "title", "defaultPath"] },
  "plugin:dialog|save": { keys: ["defaultPath", "filters", "title"] },
  "plugin:window|close": { keys: [] },
  "plugin:window|set_theme": { keys: ["theme"] },
  "plugin:webview|set_zoom": { keys: ["factor"] },
  "plugin:window|start_dragging": { keys: [] },
} as const satisfies Record<`plugin:${string}`, { keys: readonly string[] }>;

export type ShellCommandName = keyof typeof shellCommandTable;

// The arguments of a shell command: exactly its keys, taken from `values`.
export function shellArgs(command: ShellCommandName, values: Record<string, unknown>): Args {
  const args: Args = {};
  for (const key of shellCommandTable[command].keys) if (values[key] !== undefined) args[key] = values[key];
  return args;
}

export type FileDrop = { type: "over" | "drop" | "leave"; paths: string[] };
