/*
 * Builds the text of a Postman collection file from the database rows and the Postman JSON kept
 * with them. build_collection_export writes the info, then the item tree, then auth, events and
 * variables, and last copies over the kept members it has not dealt with. The tree comes from
 * postman_items_json and write_folder, which call each other once per folder level. One set of
 * used ids is passed through the whole descent, so a repeated id is noticed across folders too. A
 * failed database read ends the export with that error.
 */
#include "export/collection_export.h"

#include "db/examples_store.h"
#include "db/item_store.h"
#include "db/postman_raw_store.h"
#include "export/json_member.h"
#include "export/kept_object.h"
#include "export/postman_request_writer.h"
#include "export/script_events.h"
#include "support/uuid.h"

namespace lk::exporting {

namespace {

constexpr const char* collection_schema = "https://schema.getpostman.com/json/collection/v2.1.0/collection.json";

// A null pointer gives false, so the result of json_member can be passed in unchecked.
bool is_string_equal(const Json* value, std::string_view text)
{
    return value && value->is_string() && value->get_ref<const std::string&>() == text;
}

// A collection without auth says so only when its import said so.
bool kept_noauth(const Json& kept)
{
    const Json* auth = json_member(kept, "auth");
    return auth && is_string_equal(json_member(*auth, "type"), "noauth");
}

// Starting from the kept info preserves members that are not modelled. An id from the import stays
// the same between exports; without one, each export gets a new id, as it is not stored here.
Json info_json(const Json& kept, const db::CollectionRow& collection)
{
    const Json* kept_info = json_member(kept, "info");
    Json info = kept_info && kept_info->is_object() ? *kept_info : Json::object();
    if (!info.contains("_postman_id"))
        info["_postman_id"] = new_uuid_v4();
    info["name"] = collection.name;
    set_postman_description(info, collection.data.description);
    info["schema"] = collection_schema;
    return info;
}

// Kept variables are reused by key, each once, in their order.
Json variables_json(const Json& kept, const std::vector<documents::Variable>& variables)
{
    // The used flag lets duplicate keys pair up in order: with two kept variables "k" and two
    // current ones "k", the first takes the first and the second takes the second. A third "k"
    // would start from an empty object.
    std::vector<std::pair<Json, bool>> candidates; // object, used
    if (const Json* list = json_member(kept, "variable"); list && list->is_array())
        for (const auto& element : *list)
            if (element.is_object())
                candidates.emplace_back(element, false);
    Json out = Json::array();
    for (const auto& variable : variables) {
        Json base = Json::object();
        bool from_kept = false;
        for (auto& [candidate, used] : candidates) {
            if (!used && is_string_equal(json_member(candidate, "key"), variable.key)) {
                base = candidate;
                used = from_kept = true;
                break;
            }
        }
        base["key"] = variable.key;
        base["value"] = variable.value;
        // A kept type such as "number" survives for a plain variable. "string" is written for a
        // new variable and for one whose kept type is "secret" but which is no longer secret.
        if (variable.secret)
            base["type"] = "secret";
        else if (!from_kept || is_string_equal(json_member(base, "type"), "secret"))
            base["type"] = "string";
        if (variable.enabled)
            base.erase("disabled");
        else
            base["disabled"] = true;
        if (variable.description.empty())
            base.erase("description");
        else
            base["description"] = variable.description;
        out.push_back(std::move(base));
    }
    return out;
}

// Items without a string id are left as they are. For a repeated id the first item keeps it and
// the later one gets a new id, which is recorded as well so that later items are checked against
// it.
void claim_item_id(Json& item, std::set<std::string>& used_ids)
{
    const Json* id = json_member(item, "id");
    if (!id || !id->is_string())
        return;
    if (used_ids.insert(id->get<std::string>()).second)
        return;
    auto fresh = new_uuid_v4();
    used_ids.insert(fresh);
    item["id"] = fresh;
}

VoidResult write_folder(db::Connection& connection, std::string_view collection_id, const std::string& id, Json& item,
    std::set<std::string>& used_ids)
{
    auto folder = TRY(db::load_folder(connection, id));
    item["name"] = folder.name;
    // This recursion fills the children; the kept "item" list of the folder is replaced whole, so
    // children come from the database alone.
    item["item"] = TRY(postman_items_json(connection, collection_id, id, used_ids));
    set_postman_description(item, folder.data.description);
    if (auto auth = postman_auth_json(folder.data.auth, false))
        item["auth"] = std::move(*auth);
    else
        item.erase("auth");
    write_script_events(item, folder.data.scripts);
    return {};
}

// False when the request is a WebSocket one, which is left out.
Result<bool> write_request(db::Connection& connection, const std::string& id, Json& item)
{
    auto request = TRY(db::load_request_row(connection, id));
    if (request.data.protocol == documents::RequestProtocol::Websocket)
        return false;
    // Must be read before postman_request_json fills the item. It is true when no Postman JSON was
    // kept, and only then is an empty "response" list added for a request without examples.
    bool fresh = item.empty();
    postman_request_json(item, request.name, request.data);
    write_script_events(item, request.data.scripts);
    if (fresh)
        item["response"] = Json::array();
    auto examples = TRY(db::load_examples(connection, id));
    if (examples.empty())
        return true;
    // Stored examples are appended after the kept responses, so the list has to exist and be an
    // array first.
    if (!item.contains("response") || !item["response"].is_array())
        item["response"] = Json::array();
    for (auto& example : examples) {
        // This mark is our own bookkeeping and does not belong in the exported file.
        if (example.document.is_object())
            example.document.erase("_larkspire_recorded");
        item["response"].push_back(std::move(example.document));
    }
    return true;
}

} // namespace

Result<Json> postman_items_json(db::Connection& connection, std::string_view collection_id,
    const std::optional<std::string>& parent_id, std::set<std::string>& used_ids)
{
    Json items = Json::array();
    for (const auto& [id, kind] : TRY(db::child_items(connection, collection_id, parent_id))) {
        Json item = kept_postman_object(TRY(db::load_postman_raw(connection, db::RawTable::Items, id)));
        // The id is claimed before the descent into a folder, so a child that repeats its parent's
        // id is the one that gets a new id.
        claim_item_id(item, used_ids);
        if (kind == "folder") {
            TRY(write_folder(connection, collection_id, id, item, used_ids));
        } else if (!TRY(write_request(connection, id, item))) {
            continue;
        }
        items.push_back(std::move(item));
    }
    return items;
}

Result<CollectionExport> build_collection_export(db::Connection& connection, std::string_view collection_id)
{
    auto collection = TRY(db::load_collection(connection, collection_id));
    Json kept = kept_postman_object(TRY(db::load_postman_raw(connection, db::RawTable::Collections, collection_id)));
    std::set<std::string> used_ids;
    Json root = Json::object();
    root["info"] = info_json(kept, collection);
    root["item"] = TRY(postman_items_json(connection, collection_id, std::nullopt, used_ids));

    // At collection level postman_auth_json gives nothing for type "none", which leaves the next
    // branch to decide whether "noauth" is written out.
    if (auto auth = postman_auth_json(collection.data.auth, true))
        root["auth"] = std::move(*auth);
    else if (collection.data.auth.type == "none" && kept_noauth(kept))
        root["auth"] = Json {{"type", "noauth"}};
    // The kept events are put in place first, as write_script_events works on the object it is
    // given.
    if (const Json* events = json_member(kept, "event"))
        root["event"] = *events;
    write_script_events(root, collection.data.scripts);
    if (!collection.data.variables.empty())
        root["variable"] = variables_json(kept, collection.data.variables);
    // Auth, variables, items and events are skipped even when root lacks them: their absence is
    // then a result of the current data, and copying the kept member would bring back what was
    // removed.
    for (const auto& [key, value] : kept.items()) {
        if (root.contains(key) || key == "_larkspire_openapi" || key == "variable" || key == "auth" || key == "item" ||
            key == "event")
            continue;
        root[key] = value;
    }

    CollectionExport out;
    out.text = TRY(export_json_text(root));
    out.websocket_requests = TRY(db::count_websocket_requests(connection, collection_id));
    return out;
}

} // namespace lk::exporting
