// The records of the contract beside the core's field tables, key for key: a field
// the core writes or reads that the page does not name, or the other way round, fails.
import { readdirSync, readFileSync } from "node:fs";
import { join, relative } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";

const coreSource = fileURLToPath(new URL("../../../src", import.meta.url));
const typeFile = (name: string) => readFileSync(fileURLToPath(new URL(`./${name}`, import.meta.url)), "utf8");
// The page's types: the contract, and the documents the page edits (`documents.ts:` names them).
const sources = { contract: typeFile("contract.ts"), documents: typeFile("documents.ts") };
type Source = keyof typeof sources;

// A record of the contract beside the field tables the core reads or writes it with.
// `page` is an interface or type of contract.ts, then `.member` for a member's own
// object type and `[key=value]` (or `[key]`) for the variant of a union holding it,
// and `documents.ts:` before it for a type of the edited documents;
// `tag` is the member the core writes beside the tables (a tagged variant's name).
interface Pair {
  page: string;
  file: string;
  tables: string[];
  tag?: string;
}

const pairs: Pair[] = [
  { page: "AppInfo", file: "app/app_commands.cpp", tables: ["app_info_fields"] },
  { page: "SystemProxy", file: "http/proxy_resolution.cpp", tables: ["system_proxy_fields"] },
  { page: "Proxy", file: "network/network_settings.cpp", tables: ["proxy_fields"] },
  { page: "ClientCert", file: "network/network_settings.cpp", tables: ["client_cert_fields"] },
  { page: "Network", file: "network/network_settings.cpp", tables: ["network_fields"] },
  { page: "UpdateStatus", file: "updater/update_status.cpp", tables: ["up_to_date_fields", "downloading_fields", "ready_fields", "error_fields"], tag: "state" },
  { page: "CollectionRow", file: "db/row_json.cpp", tables: ["collection_row_fields"] },
  { page: "ItemRow", file: "db/row_json.cpp", tables: ["item_row_fields"] },
  { page: "ItemRecords", file: "db/row_json.cpp", tables: ["item_records_fields"] },
  { page: "Environment", file: "db/row_json.cpp", tables: ["environment_fields"] },
  { page: "Workspace", file: "db/row_json.cpp", tables: ["workspace_fields"] },
  { page: "HistoryEntry", file: "db/row_json.cpp", tables: ["history_entry_fields"] },
  { page: "HistoryDetail", file: "commands/history_commands.cpp", tables: ["history_answer_fields"] },
  { page: "Variable", file: "documents/folder_data.cpp", tables: ["variable_fields"] },
  { page: "FolderData", file: "documents/folder_data.cpp", tables: ["folder_fields"] },
  { page: "CollectionData", file: "documents/folder_data.cpp", tables: ["collection_fields"] },
  { page: "Auth", file: "documents/auth.cpp", tables: ["auth_fields"] },
  { page: "Scripts", file: "documents/auth.cpp", tables: ["scripts_fields"] },
  { page: "KeyValue", file: "documents/request_reader.cpp", tables: ["key_value_fields"] },
  { page: "documents.ts:RequestDocument", file: "documents/request_reader.cpp", tables: ["request_fields"] },
  { page: "documents.ts:Body", file: "documents/request_reader.cpp", tables: ["body_fields"] },
  { page: "documents.ts:FormField", file: "documents/request_reader.cpp", tables: ["form_field_fields"] },
  { page: "documents.ts:RequestSettings", file: "documents/request_reader.cpp", tables: ["settings_fields"] },
  { page: "documents.ts:SavedMessage", file: "documents/request_reader.cpp", tables: ["message_fields"] },
  { page: "documents.ts:Auth", file: "documents/auth.cpp", tables: ["auth_fields"] },
  { page: "documents.ts:Scripts", file: "documents/auth.cpp", tables: ["scripts_fields"] },
  { page: "documents.ts:FolderDocument", file: "documents/folder_data.cpp", tables: ["folder_fields"] },
  { page: "documents.ts:CollectionDocument", file: "documents/folder_data.cpp", tables: ["collection_fields"] },
  { page: "Cookie", file: "commands/cookie_commands.cpp", tables: ["cookie_fields"] },
  { page: "CookieKey", file: "commands/cookie_commands.cpp", tables: ["cookie_key_fields"] },
  { page: "ExampleRow", file: "export/example_rows.cpp", tables: ["example_row_fields"] },
  { page: "NewExample", file: "export/saved_examples.cpp", tables: ["new_example_fields"] },
  { page: "ScheduleRow", file: "commands/schedule_records.cpp", tables: ["schedule_fields"] },
  { page: "RunRow", file: "commands/schedule_records.cpp", tables: ["run_fields"] },
  { page: "NewRun", file: "commands/schedule_records.cpp", tables: ["new_run_fields"] },
  { page: "VariableUse", file: "commands/variable_usage_command.cpp", tables: ["variable_use_fields"] },
  { page: "DuplicateGroup", file: "db/duplicate_finder.cpp", tables: ["duplicate_group_fields"] },
  { page: "DuplicateGroup.members", file: "db/duplicate_finder.cpp", tables: ["duplicate_member_fields"] },
  { page: "SimilarRequest", file: "db/duplicate_finder.cpp", tables: ["similar_request_fields"] },
  { page: "DataChange", file: "commands/save_changes_command.cpp", tables: ["data_change_fields"] },
  { page: "Changes", file: "commands/save_changes_command.cpp", tables: ["changes_fields"] },
  { page: "BackupManifest", file: "backup/backup_records.cpp", tables: ["manifest_fields"] },
  { page: "BackupManifest.counts", file: "backup/backup_records.cpp", tables: ["counts_fields"] },
  { page: "Backup", file: "backup/backup_records.cpp", tables: ["backup_info_fields"] },
  { page: "BackupAutoState", file: "backup/auto_backup.cpp", tables: ["auto_backup_state_fields"] },
  { page: "MergeCounts", file: "importers/merge_types.cpp", tables: ["merge_counts_fields"] },
  { page: "MergePlan", file: "importers/merge_types.cpp", tables: ["merge_plan_fields"] },
  { page: "MergePlan.target", file: "importers/merge_types.cpp", tables: ["merge_target_fields"] },
  { page: "MergePlan.variables", file: "importers/merge_types.cpp", tables: ["variable_change_fields"] },
  { page: "MergePlanItem", file: "importers/merge_types.cpp", tables: ["merge_item_fields"] },
  { page: "MergePlanItem.existing", file: "importers/merge_types.cpp", tables: ["stored_request_place_fields"] },
  { page: "MergePlanItem.similar", file: "importers/merge_types.cpp", tables: ["similar_request_fields"] },
  { page: "MergeDecision", file: "importers/merge_types.cpp", tables: ["merge_decision_fields"] },
  { page: "ImportReport", file: "importers/import_report.cpp", tables: ["import_report_fields"] },
  { page: "ImportReport.collections", file: "importers/import_report.cpp", tables: ["imported_collection_fields"] },
  { page: "ImportReport.environments", file: "importers/import_report.cpp", tables: ["imported_environment_fields"] },
  { page: "ImportReport.skipped", file: "importers/import_report.cpp", tables: ["skipped_source_fields"] },
  { page: "ImportReport.unsupported", file: "importers/import_report.cpp", tables: ["unsupported_feature_fields"] },
  { page: "ImportReport.warnings", file: "importers/import_report.cpp", tables: ["import_warning_fields"] },
  { page: "ImportAnswer[report]", file: "commands/import_commands.cpp", tables: ["report_answer_fields"] },
  { page: "ImportAnswer[merge]", file: "commands/import_commands.cpp", tables: ["merge_answer_fields"] },
  { page: "ImportAnswer[merge].merge", file: "commands/import_commands.cpp", tables: ["merge_question_fields"] },
  { page: "Events.import-progress", file: "commands/import_commands.cpp", tables: ["import_progress_fields"] },
  { page: "PostmanListedItem", file: "postman_api/account_listing.cpp", tables: ["listed_item_fields"] },
  { page: "PostmanWorkspace", file: "postman_api/account_listing.cpp", tables: ["listed_workspace_fields"] },
  { page: "PostmanAccount", file: "postman_api/account_listing.cpp", tables: ["account_listing_fields"] },
  { page: "PostmanPick", file: "postman_api/api_import.cpp", tables: ["postman_pick_fields"] },
  { page: "Events.postman-import", file: "postman_api/api_import.cpp", tables: ["download_progress_fields"] },
  { page: "ResponseMeta", file: "http/records.cpp", tables: ["response_meta_fields"] },
  { page: "ResponseMeta.jar", file: "http/records.cpp", tables: ["jar_summary_fields"] },
  { page: "ResponseMeta.stream", file: "http/records.cpp", tables: ["stream_summary_fields"] },
  { page: "SendError", file: "http/records.cpp", tables: ["send_error_fields"] },
  { page: "Timings", file: "http/records.cpp", tables: ["timings_fields"] },
  { page: "LogLine", file: "http/records.cpp", tables: ["log_line_fields"] },
  { page: "StreamEvent", file: "http/records.cpp", tables: ["stream_event_fields"] },
  { page: "HttpRequest", file: "http/records.cpp", tables: ["http_request_fields"] },
  { page: "HistoryInput", file: "http/records.cpp", tables: ["history_input_fields"] },
  { page: "HeaderPair", file: "http/records.cpp", tables: ["header_pair_fields"] },
  { page: "MultipartPart", file: "http/records.cpp", tables: ["multipart_part_fields"] },
  { page: "OutBody[kind=text]", file: "http/records.cpp", tables: ["text_body_fields"], tag: "kind" },
  { page: "OutBody[kind=file]", file: "http/records.cpp", tables: ["file_body_fields"], tag: "kind" },
  { page: "OutBody[kind=multipart]", file: "http/records.cpp", tables: ["multipart_body_fields"], tag: "kind" },
  { page: "HttpOptions", file: "http/records.cpp", tables: ["http_options_fields"] },
  { page: "Recording.options", file: "http/records.cpp", tables: ["http_options_fields"] },
  { page: "WsRequest", file: "websocket/ws_request.cpp", tables: ["ws_request_fields"] },
  { page: "WsOutgoing[kind=text]", file: "websocket/ws_request.cpp", tables: ["text_fields"], tag: "kind" },
  { page: "WsOutgoing[kind=binary]", file: "websocket/ws_request.cpp", tables: ["binary_fields"], tag: "kind" },
  { page: "SocketEvent[type=connected]", file: "websocket/socket_events.cpp", tables: ["connected_fields"], tag: "type" },
  { page: "SocketEvent[type=message]", file: "websocket/socket_events.cpp", tables: ["message_fields"], tag: "type" },
  { page: "SocketEvent[type=error]", file: "websocket/socket_events.cpp", tables: ["error_fields"], tag: "type" },
  { page: "SocketEvent[type=closed]", file: "websocket/socket_events.cpp", tables: ["closed_fields"], tag: "type" },
  { page: "MockStarted", file: "mock/mock_commands.cpp", tables: ["mock_started_fields"] },
  { page: "MockRoute", file: "mock/route_table.cpp", tables: ["listed_route_fields"] },
];

// Field tables that are no record of the contract, each with the reason.
const outside: Record<string, string> = {
  "support/json_record.h point_fields": "the header's example",
  "backup/backup_records.cpp sealed_fields": "the sealed envelope inside a backup file",
  "postman_api/api_import.cpp global_variables_fields": "a Postman globals file as the account API sends it",
  "postman_api/api_import.cpp globals_document_fields": "a Postman globals file as it is imported",
  // The load test plan `load_start` takes is open in the contract (`Json`); the core
  // reads it with `keyed_field` tables.
  ...Object.fromEntries(
    [
      "check_specs.cpp body_fields",
      "check_specs.cpp extract_fields",
      "check_specs.cpp header_fields",
      "check_specs.cpp json_fields",
      "check_specs.cpp status_fields",
      "check_specs.cpp time_fields",
      "load_plan.cpp basic_auth_fields",
      "load_plan.cpp group_fields",
      "load_plan.cpp load_data_fields",
      "load_plan.cpp load_plan_fields",
      "load_plan.cpp load_request_fields",
      "load_plan.cpp scenario_fields",
      "load_plan.cpp target_fields",
    ].map((table) => [`load/${table}`, "the load test plan, open in the contract"]),
  ),
  "load/crew_job.cpp crew_job_fields": "a load test crew's job line, passed to its worker process",
  "load/crew_job.cpp shard_fields": "a load test crew's share of the run, inside its job line",
};

// Every field table of the core: "file table".
function coreTables(): string[] {
  const found: string[] = [];
  const walk = (dir: string) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) walk(path);
      else if (/\.(cpp|h)$/.test(entry.name))
        for (const match of readFileSync(path, "utf8").matchAll(/constexpr std::array (\w+_fields) \{/g)) found.push(`${relative(coreSource, path)} ${match[1]}`);
    }
  };
  walk(coreSource);
  return found.sort();
}

// The JSON keys of a field table: its `json_field<...>("key", ...)` and
// `json_field_with<...>("key", ...)` entries.
function fieldKeys(file: string, table: string): string[] {
  const source = readFileSync(join(coreSource, file), "utf8");
  const body = source.match(new RegExp(`constexpr std::array ${table} \\{([\\s\\S]*?)\\n?\\};`));
  if (!body) throw new Error(`${file} has no ${table}`);
  return [...body[1].matchAll(/json_field(?:_with)?<[^(]*>\(\s*"([A-Za-z_][A-Za-z0-9_]*)"/g)].map((match) => match[1]);
}

// --- Reading contract.ts's types -----------------------------------------------------

const opening: Record<string, string> = { "{": "}", "(": ")", "[": "]", "<": ">" };

// The parts of a type text split at `separator` outside any brackets.
function splitTop(text: string, separators: string): string[] {
  const parts: string[] = [];
  let depth = 0;
  let start = 0;
  for (let at = 0; at < text.length; at++) {
    const char = text[at];
    if (char === "=" && text[at + 1] === ">") at++;
    else if (char in opening) depth++;
    else if (Object.values(opening).includes(char)) depth--;
    else if (depth === 0 && separators.includes(char)) {
      parts.push(text.slice(start, at));
      start = at + 1;
    }
  }
  parts.push(text.slice(start));
  return parts.map((part) => part.trim()).filter(Boolean);
}

// The type text a name declares: an interface's body (with those it extends) or a
// type alias's value. A name the documents do not declare is the contract's.
function declared(name: string, source: Source = "contract"): string {
  const text = sources[source];
  const start = text.search(new RegExp(`^export (?:interface ${name}(?:<[^>]*>)?(?: extends [\\w, ]+)? \\{|type ${name}(?:<[^>]*>)? =)`, "m"));
  if (start < 0) {
    if (source !== "contract") return declared(name);
    throw new Error(`the contract declares no ${name}`);
  }
  const rest = text.slice(start);
  if (!rest.startsWith("export interface")) return splitTop(rest.slice(rest.indexOf("=") + 1), ";")[0];
  const body = rest.slice(rest.indexOf("{"), rest.search(/^\}/m) + 1);
  const parents = rest.slice(0, rest.indexOf("{")).match(/ extends ([\w, ]+) $/)?.[1].split(",") ?? [];
  return `{${[...parents.map((parent) => declared(parent.trim(), source).slice(1, -1)), body.slice(1, -1)].join("\n")}}`;
}

// The members of an object type text, each with its type text; none for any other type.
function members(type: string): Map<string, string> {
  const found = new Map<string, string>();
  const text = type.trim();
  if (!text.startsWith("{")) return found;
  const inside = text.slice(1, -1).replace(/^\s*\/\/.*$/gm, "");
  for (const member of splitTop(inside, ";\n")) {
    const named = member.match(/^(?:readonly\s+)?"?([A-Za-z_$][\w$-]*)"?\??:\s*([\s\S]*)$/);
    if (named) found.set(named[1], named[2]);
  }
  return found;
}

// The object type inside a member's type: without `[]`, `| null` and brackets.
function objectIn(type: string, source: Source): string {
  const choices = splitTop(type, "|").filter((choice) => choice !== "null" && choice !== "undefined");
  if (choices.length !== 1) throw new Error(`not one object type: ${type}`);
  let text = choices[0];
  while (text.endsWith("[]")) text = text.slice(0, -2).trim();
  if (text.startsWith("(") && text.endsWith(")")) return objectIn(text.slice(1, -1), source);
  return /^[A-Z]\w*$/.test(text) ? declared(text, source) : text;
}

// The member names of a `page` path of the contract.
function pageKeys(path: string): string[] {
  const source: Source = path.startsWith("documents.ts:") ? "documents" : "contract";
  const [head, ...steps] = path.replace(/^documents\.ts:/, "").split(".");
  const variant = head.match(/^([A-Za-z]+)\[(\w+)(?:=(\w+))?\]$/);
  let type = declared(variant ? variant[1] : head, source);
  if (variant) {
    const [, , key, value] = variant;
    const chosen = splitTop(type, "|").filter((choice) => {
      const of = members(choice).get(key);
      return of !== undefined && (value === undefined || of === `"${value}"`);
    });
    if (chosen.length !== 1) throw new Error(`${path} names no one variant`);
    type = chosen[0];
  }
  for (const step of steps) {
    const member = members(type).get(step);
    if (member === undefined) throw new Error(`${path}: no member ${step}`);
    type = objectIn(member, source);
  }
  const names = [...members(type).keys()];
  if (!names.length) throw new Error(`${path} is no object type of the contract`);
  return names;
}

function drift(pair: Pair) {
  const core = [...new Set([...(pair.tag ? [pair.tag] : []), ...pair.tables.flatMap((table) => fieldKeys(pair.file, table))])];
  const page = pageKeys(pair.page);
  return { missingInPage: core.filter((key) => !page.includes(key)), unknownToCore: page.filter((key) => !core.includes(key)) };
}

describe("the records of the contract", () => {
  it.each(pairs.map((pair) => [pair.page, pair] as const))("%s names the fields the core has", (_, pair) => {
    expect(drift(pair)).toEqual({ missingInPage: [], unknownToCore: [] });
  });

  it("take every field table of the core, or say why one is none of theirs", () => {
    const paired = pairs.flatMap((pair) => pair.tables.map((table) => `${pair.file} ${table}`));
    const named = [...new Set([...paired, ...Object.keys(outside)])].sort();
    expect(coreTables()).toEqual(named);
  });

  it("read a variant, a member's own type and an extended interface", () => {
    expect(pageKeys("SocketEvent[type=closed]")).toEqual(["type", "at", "code", "reason", "byServer"]);
    expect(pageKeys("ImportReport.warnings")).toEqual(["source", "location", "message"]);
    expect(pageKeys("ImportAnswer[merge].merge")).toEqual(["token", "plans"]);
    expect(pageKeys("NewRun")).toEqual(["id", "scheduleId", "startedAt", "summary", "steps"]);
    expect(fieldKeys("websocket/ws_request.cpp", "binary_fields")).toEqual(["base64"]);
    expect(fieldKeys("network/network_settings.cpp", "proxy_fields")[0]).toBe("mode");
  });
});
