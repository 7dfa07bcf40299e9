/*
 * Stores a Postman collection as one collection row plus a row for each folder and request, or
 * hands it to the merge code when it matches a stored collection. The name, id and schema label
 * are read first, then the merge mode picks between a new collection, a plan and a decision to
 * apply. Rows go in from the top down, since a child row carries the ids of its collection and
 * parent folder. Warnings, plans, report lines and the ids met so far gather in the shared
 * Importer.
 */
#include "importers/collection_writer.h"

#include <unordered_set>

#include "db/collection_tree.h"
#include "db/duplicate_key.h"
#include "db/import_rows.h"
#include "db/item_store.h"
#include "db/key_text.h"
#include "importers/collection_merge.h"
#include "importers/import_messages.h"
#include "postman/json_texts.h"
#include "support/utf8.h"

namespace lk::importers {

std::string collection_raw_without_items(const Json& value)
{
    if (!value.is_object())
        return write_json(value);
    std::string out = "{";
    for (const auto& [key, member] : value.get_ref<const Json::object_t&>()) {
        if (key == "item")
            continue;
        // The text starts as one brace, so a longer one already holds a member and needs a comma,
        // wherever the skipped member stood.
        if (out.size() > 1)
            out += ',';
        append_json_string(out, key);
        out += ':';
        append_json(out, member);
    }
    out += '}';
    return out;
}

std::string name_key(std::string_view name) { return db::lower_case_text(trim_unicode_space(name)); }

// Calls itself for the children of a folder. An element that can't be used gives a warning and
// success, so its siblings still go in, while a database error stops the whole walk.
VoidResult write_item_tree(Importer& importer, const std::string& collection_id,
    const std::optional<std::string>& parent_id, std::int64_t sort, const Json& element, const Place& parent_place,
    ItemCounts& counts)
{
    if (!element.is_object()) {
        add_warning(importer, parent_place, pick_message(importer.language, texts::not_an_object));
        return {};
    }
    const Json* children = json_member(element, "item");
    // An array makes a folder even when it is empty or a request stands beside it; an item member
    // of another type does not.
    bool is_folder = children && children->is_array();
    auto name = postman::json_text_trimmed(json_member(element, "name"))
                    .value_or(
                        pick_message(importer.language, is_folder ? texts::untitled_folder : texts::untitled_request));
    Place place = parent_place;
    place.push_back(name);
    auto& connection = *importer.connection;
    if (is_folder) {
        auto data = postman_folder_data(importer, element, place);
        // The raw text leaves out the children, which get rows of their own.
        db::NewItem row {collection_id, parent_id, "folder", name, sort, std::nullopt, std::nullopt,
            documents::write_folder_data(data), collection_raw_without_items(element)};
        auto id = TRY(db::insert_item(connection, row));
        ++counts.folders;
        std::int64_t index = 0;
        // The index grows for skipped elements too: of three children with an unusable second one,
        // the rows are sorted 0 and 2.
        for (const auto& child : *children)
            TRY(write_item_tree(importer, collection_id, id, index++, child, place, counts));
        return {};
    }
    if (!json_member(element, "request")) {
        add_warning(importer, place, pick_message(importer.language, texts::neither_folder_nor_request));
        return {};
    }
    auto data = postman_item_to_request(importer, element, place, counts);
    db::NewItem row {collection_id, parent_id, "request", name, sort, data.method, data.url,
        documents::write_request_data(data), write_json(element)};
    TRY(db::insert_item(connection, row));
    ++counts.requests;
    return {};
}

// Looks for the version inside the schema text: one containing v2.1.0 gives 2.1, and a missing or
// unknown schema gives 2.x. The v3 member wins over any schema.
static std::string schema_label_of(const Json& document)
{
    if (json_member(document, "_postman_v3"))
        return "3.0";
    const Json* info = json_member(document, "info");
    const Json* schema = info ? json_member(*info, "schema") : nullptr;
    std::string text = schema && schema->is_string() ? schema->get<std::string>() : std::string();
    if (text.find("v2.0") != std::string::npos)
        return "2.0";
    if (text.find("v2.1") != std::string::npos)
        return "2.1";
    return "2.x";
}

static VoidResult write_new_collection(Importer& importer, const std::string& source, const Json& document,
    const std::string& name, const std::optional<std::string>& postman_id, std::string schema)
{
    auto data = postman_collection_data(importer, document, {name});
    auto raw = collection_raw_without_items(document);
    bool duplicate = false;
    // An id already known only marks the report line as a duplicate; the collection is still
    // written.
    if (postman_id)
        duplicate = !importer.known_postman_ids.insert(*postman_id).second;
    auto row = TRY(db::insert_collection(*importer.connection, name, data, postman_id, raw));
    // Must be recorded before the next document is looked up, or that one could merge into a
    // collection of this same run.
    importer.created_collections.insert(row.id);
    ItemCounts counts;
    const Place place {name};
    if (const Json* items = json_member(document, "item"); items && items->is_array()) {
        std::int64_t index = 0;
        for (const auto& element : *items)
            TRY(write_item_tree(importer, row.id, std::nullopt, index++, element, place, counts));
    }
    if (counts.file_references > 0)
        add_warning(importer, place,
            localized_message(
                importer.language, texts::file_references, {{"n", std::to_string(counts.file_references)}}));
    importer.report.collections.push_back({row.id, name, std::move(schema), counts.folders, counts.requests,
        data.variables.size(), source, duplicate, std::nullopt});
    return {};
}

// A collection without the list of its items imports empty: say so, and name a misspelt list.
static void warn_without_items(Importer& importer, const Json& document, const std::string& name)
{
    const Json* items = json_member(document, "item");
    if (items && items->is_array())
        return;
    // The misnamed list is only counted for the warning; write_new_collection doesn't read its
    // elements.
    const Json* misnamed = json_member(document, "items");
    if (misnamed && misnamed->is_array())
        add_warning(importer, {name},
            localized_message(
                importer.language, texts::collection_items_misnamed, {{"n", std::to_string(misnamed->size())}}));
    else
        add_warning(importer, {name}, pick_message(importer.language, texts::collection_without_items));
}

VoidResult import_postman_collection(Importer& importer, const std::string& source, const Json& document)
{
    const Json* info = json_member(document, "info");
    // An info that isn't an object counts as absent, which leaves the fallback name and no id.
    if (info && !info->is_object())
        info = nullptr;
    auto name = (info ? postman::json_text_trimmed(json_member(*info, "name")) : std::nullopt)
                    .value_or(pick_message(importer.language, texts::untitled_collection));
    auto postman_id = info ? postman::json_text_trimmed(json_member(*info, "_postman_id")) : std::nullopt;
    // Taking the label also clears it, so it can't carry over to the next document.
    auto label = std::exchange(importer.schema_label, std::nullopt);
    auto schema = label ? *label : schema_label_of(document);
    warn_without_items(importer, document, name);

    if (std::holds_alternative<DirectMode>(importer.merge_mode))
        return write_new_collection(importer, source, document, name, postman_id, std::move(schema));

    auto target = TRY(find_merge_target(importer, document, name, postman_id));
    // Without a match there is nothing to decide, so the collection is written at once, in plan
    // mode too.
    if (!target)
        return write_new_collection(importer, source, document, name, postman_id, std::move(schema));
    // The plan and the later decision meet through this key, so both runs must build it alike: a
    // document without an id named My API gives name:my api.
    auto key = postman_id ? *postman_id : "name:" + name_key(name);
    if (std::holds_alternative<PlanMode>(importer.merge_mode)) {
        auto plan = TRY(plan_merge(importer, key, source, document, *target, postman_id.has_value()));
        importer.plans.push_back(std::move(plan));
        return {};
    }
    // With no decision for the key, the document becomes a new collection and the stored one is
    // left as it is.
    const MergeDecision* decision = find_decision(importer, key);
    if (!decision || decision->as_copy)
        return write_new_collection(importer, source, document, name, postman_id, std::move(schema));
    return apply_merge(importer, source, document, *target, *decision, std::move(schema));
}

} // namespace lk::importers
