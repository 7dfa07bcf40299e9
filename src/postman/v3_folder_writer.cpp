/*
 * Renders a stored collection as a list of YAML files. For the collection and each item it loads
 * the row and the raw record kept from an earlier read, builds entries from the row, merges them
 * into the kept mapping and emits the result. `ItemWriter` walks the tree from parent to children
 * and adds to one shared `V3Files`. The `owner` in that list is stamped on the next file added, so
 * it has to be set before each write. Kept request records are added last, then the list is sorted
 * and stripped of repeated paths.
 */
#include "postman/v3_folder_writer.h"

#include <algorithm>
#include <set>

#include "db/examples_store.h"
#include "db/item_store.h"
#include "db/postman_raw_store.h"
#include "postman/json_texts.h"
#include "postman/v3_auth_scripts_writer.h"
#include "postman/v3_context.h"
#include "postman/v3_example_writer.h"
#include "postman/v3_file_names.h"
#include "postman/v3_request_writer.h"
#include "support/utf8.h"
#include "yaml/yaml_emitter.h"
#include "yaml/yaml_merge.h"

namespace lk::postman {

using yaml::push_yaml_entry;
using yaml::yaml_plain;
using yaml::yaml_string;
using yaml::YamlEntry;
using yaml::YamlNode;

namespace {

constexpr std::string_view definition_file = ".resources/definition.yaml";
constexpr std::string_view definition_ending = "/.resources/definition.yaml";

// What an item or the collection kept from the files it was read from.
struct Kept {
    Json raw;
    // Points inside `raw`, or is null. It is valid only as long as that JSON lives unchanged,
    // which is why a loaded `Kept` is handed on by reference.
    const Json* part = nullptr;
    std::optional<YamlNode> mapping;

    const YamlNode* node() const { return mapping ? &*mapping : nullptr; }
    std::optional<std::string> file() const { return text_member(part, "file"); }
};

// Passes on the store's error only. Raw text that is missing or does not parse gives a null `raw`,
// and a `_postman_v3` member that is no object counts as absent, so the item is then rendered from
// its row alone.
Result<Kept> load_kept(db::Connection& connection, db::RawTable table, const std::string& id)
{
    Kept kept;
    kept.raw = parse_raw_json(TRY(db::load_postman_raw(connection, table, id)));
    kept.part = member(&kept.raw, "_postman_v3");
    if (kept.part && !kept.part->is_object())
        kept.part = nullptr;
    kept.mapping = kept_v3_yaml(kept.part);
    return kept;
}

bool has_path(const V3Files& files, const std::string& path)
{
    return std::any_of(
        files.entries.begin(), files.entries.end(), [&](const V3File& file) { return file.path == path; });
}

// Writes the variables in stored order, merging each into the kept list entry with the same key. A
// renamed variable finds no kept entry and starts afresh.
YamlNode variables_yaml(const std::vector<documents::Variable>& variables, const YamlNode* kept_definition)
{
    const YamlNode* kept_list = yaml_member(kept_definition, "variables");
    YamlNode list = YamlNode::sequence();
    for (const auto& variable : variables) {
        std::vector<YamlEntry> entries;
        push_yaml_entry(entries, "key", yaml_string(variable.key));
        // A secret variable is written as a flag without its value, so the value does not reach
        // the file.
        if (variable.secret)
            push_yaml_entry(entries, "secret", yaml_plain("true"));
        else
            push_yaml_entry(entries, "value", yaml_string(variable.value));
        if (!variable.description.empty())
            push_yaml_entry(entries, "description", yaml_string(variable.description));
        if (!variable.enabled)
            push_yaml_entry(entries, "disabled", yaml_plain("true"));
        const YamlNode* kept = nullptr;
        if (kept_list && kept_list->is_sequence()) {
            for (const auto& item : kept_list->items) {
                // `find` demands that the key is really there; otherwise a kept mapping without
                // one would match a variable whose key is empty. The first match wins, so two
                // variables with the same key both merge into the same kept entry.
                if (item.is_mapping() && item.find("key") && yaml_member_text(&item, "key") == variable.key) {
                    kept = &item;
                    break;
                }
            }
        }
        list.items.push_back(yaml::merge_yaml_entries(kept, entries, {"value", "secret", "description", "disabled"}));
    }
    return list;
}

// The order of a child: the kept one while it keeps rising, else the previous + 1000.
double child_order(const Kept& kept, double previous)
{
    // With kept orders 1000, 500 and 2500 the children get 1000, 2000 and 2500: 500 does not
    // exceed 1000 and is replaced, while 2500 exceeds 2000 and stays. An equal order is replaced
    // too. The count starts at 0, so a first child with a kept 0 or a negative order gets 1000.
    const YamlNode* order = yaml_member(kept.node(), "order");
    auto text = order ? yaml::yaml_text(*order) : std::nullopt;
    auto number = order ? yaml_number(*order) : std::nullopt;
    // A number with white space around its text is not kept. `number` is tested first, as `text`
    // is empty when there is no kept order.
    if (number && trim_unicode_space(*text).size() == text->size() && *number > previous)
        return *number;
    return previous + 1000;
}

// Writes the items below one parent at a time, depth first. It holds references to the connection
// and the file list, so both must outlive it.
class ItemWriter {
public:
    ItemWriter(db::Connection& connection, std::string collection_id, V3Files& files)
        : m_connection(connection), m_collection_id(std::move(collection_id)), m_files(files)
    {
    }

    VoidResult write_items(const std::string& dir, const std::optional<std::string>& parent)
    {
        std::string prefix = dir.empty() ? "" : dir + "/";
        // Names have to be unique within one directory only, so each call starts with new sets.
        // Folders and requests have a set each, because a folder "Get" and a file
        // "Get.request.yaml" can stand side by side.
        std::set<std::string> folder_names;
        std::set<std::string> request_stems;
        // Shared by folders and requests, so the orders rise strictly across both kinds and a
        // later read can restore the mixed sequence.
        double previous = 0;
        for (const auto& [id, kind] : TRY(db::child_items(m_connection, m_collection_id, parent))) {
            Kept kept = TRY(load_kept(m_connection, db::RawTable::Items, id));
            // Set anew for each child, because writing a folder descends into its children and
            // leaves the owner at the last of them.
            m_files.owner = id;
            double order = child_order(kept, previous);
            previous = order;
            if (kind == "folder")
                TRY(write_folder(prefix, id, kept, order, folder_names));
            else
                TRY(write_request(prefix, id, kept, order, request_stems));
        }
        return {};
    }

private:
    VoidResult write_folder(
        const std::string& prefix, const std::string& id, const Kept& kept, double order, std::set<std::string>& names)
    {
        db::FolderRow folder = TRY(db::load_folder(m_connection, id));
        // Only the last segment of the kept directory is reused:
        // "a/Users/.resources/definition.yaml" gives "Users". The rest of the path comes from
        // `prefix`, so a folder that was moved lands under its present parent. The ending starts
        // with a slash, so a record of the root definition does not match.
        std::optional<std::string> kept_dir;
        if (auto file = kept.file(); file && file->ends_with(definition_ending) && is_inside_path(*file))
            kept_dir = stem_of_path(file->substr(0, file->size() - definition_ending.size()), "");
        std::string dir_name = unique_file_stem(v3_file_stem(folder.name, kept_dir, kept.node()), names);
        std::vector<YamlEntry> entries;
        push_yaml_entry(entries, "$kind", yaml_string("collection"));
        push_yaml_entry(entries, "name", yaml_string(folder.name));
        if (!folder.data.description.empty())
            push_yaml_entry(entries, "description", yaml_string(folder.data.description));
        push_yaml_entry(entries, "order", format_yaml_number(order));
        if (auto auth = v3_auth_yaml(folder.data.auth, kept.node()))
            push_yaml_entry(entries, "auth", std::move(*auth));
        if (auto scripts = v3_scripts_yaml(
                folder.data.scripts, ScriptPrefix::Http, yaml_member(kept.node(), "scripts")))
            push_yaml_entry(entries, "scripts", std::move(*scripts));
        YamlNode mapping = yaml::merge_yaml_entries(
            kept.node(), entries, {"name", "description", "order", "auth", "scripts"});
        // The definition has to be added before the descent, while the owner is still this folder.
        add_v3_file(m_files, prefix + dir_name + std::string(definition_ending), yaml::emit_yaml(mapping));
        return write_items(prefix + dir_name, id);
    }

    VoidResult write_request(
        const std::string& prefix, const std::string& id, const Kept& kept, double order, std::set<std::string>& stems)
    {
        db::RequestRow row = TRY(db::load_request_row(m_connection, id));
        std::optional<std::string> kept_stem;
        // As with folders, only the stem is taken from the kept path: "a/Get.request.yaml" gives
        // "Get", and the directory comes from `prefix`.
        if (auto file = kept.file(); file && is_inside_path(*file))
            kept_stem = stem_of_path(*file, ".request.yaml");
        std::string stem = unique_file_stem(v3_file_stem(row.name, kept_stem, kept.node()), stems);
        // This is also the place where `v3_example_files` looks by default. It is built from the
        // final stem, so when a clash turns "Get" into "Get (2)" the companion files move along
        // with the request file.
        std::string resources = prefix + ".resources/" + stem + ".resources";
        YamlNode mapping = v3_request_yaml(row, stem, order, kept.raw, kept.node());
        add_v3_file(m_files, prefix + stem + ".request.yaml", yaml::emit_yaml(mapping));
        // A request with messages gets message files instead of rendered examples. Its kept
        // example files are carried over unchanged, and still belong to this request since the
        // owner has not changed.
        if (!row.data.messages.empty()) {
            write_messages(row, resources, kept);
            if (const Json* examples = member(kept.part, "examples"); examples && examples->is_array()) {
                for (const auto& file : *examples)
                    keep_v3_file(m_files, file);
            }
            return {};
        }
        // Responses held in the raw record come first, then the examples from the store; both go
        // to the example writer as one list.
        std::vector<Json> examples;
        if (const Json* responses = member(&kept.raw, "response"); responses && responses->is_array())
            examples.assign(responses->begin(), responses->end());
        for (auto& stored : TRY(db::load_examples(m_connection, id)))
            examples.push_back(std::move(stored.document));
        v3_example_yaml(m_files, examples, resources, kept.part);
        return {};
    }

    // Writes one file per message into the request's resource directory. A kept record found by
    // the message's name supplies the file stem and the mapping to merge into; without one the
    // stem comes from the name. Stems that clash are numbered within this request.
    void write_messages(const db::RequestRow& row, const std::string& resources, const Kept& kept)
    {
        KeptCompanionMatcher records(kept_companion_files(kept.part, "messages", ".message.yaml"));
        std::set<std::string> taken;
        for (std::size_t i = 0; i < row.data.messages.size(); ++i) {
            const auto& message = row.data.messages[i];
            const KeptCompanionFile* record = records.take(message.name);
            std::string stem = unique_file_stem(record ? record->stem : sanitize_file_name(message.name), taken);
            std::vector<YamlEntry> entries;
            push_yaml_entry(entries, "$kind", yaml_string("websocket-message"));
            push_yaml_entry(entries, "name", yaml_string(message.name));
            push_yaml_entry(entries, "content", yaml_string(message.body));
            push_yaml_entry(entries, "contentType", yaml_string(message.format));
            // The position in the list decides, not a kept order: the first message gets 1000, the
            // second 2000.
            push_yaml_entry(entries, "order", format_yaml_number(static_cast<double>((i + 1) * 1000)));
            YamlNode mapping = yaml::merge_yaml_entries(
                record ? &record->mapping : nullptr, entries, {"name", "content", "contentType", "order"});
            add_v3_file(m_files, resources + "/messages/" + stem + ".message.yaml", yaml::emit_yaml(mapping));
        }
    }

    db::Connection& m_connection;
    std::string m_collection_id;
    V3Files& m_files;
};

// The `id` is the `_postman_id` of the kept raw document, not the id of the store's row, and is
// left out when that is missing or empty. Unlike a folder's definition this one gets no `order`,
// as the collection has no siblings.
YamlNode collection_definition(const db::CollectionRow& collection, const Kept& kept)
{
    std::vector<YamlEntry> entries;
    push_yaml_entry(entries, "$kind", yaml_string("collection"));
    auto postman_id = text_member(member(&kept.raw, "info"), "_postman_id");
    if (postman_id && !postman_id->empty())
        push_yaml_entry(entries, "id", yaml_string(*postman_id));
    push_yaml_entry(entries, "name", yaml_string(collection.name));
    if (!collection.data.description.empty())
        push_yaml_entry(entries, "description", yaml_string(collection.data.description));
    if (!collection.data.variables.empty())
        push_yaml_entry(entries, "variables", variables_yaml(collection.data.variables, kept.node()));
    if (auto auth = v3_auth_yaml(collection.data.auth, kept.node()))
        push_yaml_entry(entries, "auth", std::move(*auth));
    if (auto scripts = v3_scripts_yaml(
            collection.data.scripts, ScriptPrefix::Http, yaml_member(kept.node(), "scripts")))
        push_yaml_entry(entries, "scripts", std::move(*scripts));
    return yaml::merge_yaml_entries(kept.node(), entries, {"name", "description", "variables", "auth", "scripts"});
}

} // namespace

// A record that lacks either text is skipped. Since a taken path is skipped as well, a file
// rendered earlier wins over the kept one, so this has to run after the rendering.
void keep_v3_file(V3Files& files, const Json& kept)
{
    auto file = text_member(&kept, "file");
    auto text = text_member(&kept, "yaml");
    if (!file || !text || !is_inside_path(*file) || has_path(files, *file))
        return;
    add_v3_file(files, *file, *text);
}

Result<V3Files> render_collection_files(db::Connection& connection, const std::string& collection_id)
{
    db::CollectionRow collection = TRY(db::load_collection(connection, collection_id));
    Kept kept = TRY(load_kept(connection, db::RawTable::Collections, collection_id));
    V3Files files;
    // Added before the walk, while the owner still has its initial value, the collection.
    add_v3_file(files, std::string(definition_file), yaml::emit_yaml(collection_definition(collection, kept)));
    ItemWriter writer(connection, collection_id, files);
    TRY(writer.write_items("", std::nullopt));
    // The walk leaves the owner at the last item, which must not be credited with the carried-over
    // files.
    files.owner = KeptOwner {};
    if (const Json* requests = member(kept.part, "requests"); requests && requests->is_array()) {
        for (const auto& file : *requests)
            keep_v3_file(files, file);
    }
    // `std::unique` compares neighbours only, so the sort has to come first. The sort is stable,
    // so of two files with the same path the one added first survives.
    std::stable_sort(
        files.entries.begin(), files.entries.end(), [](const V3File& a, const V3File& b) { return a.path < b.path; });
    auto duplicate = std::unique(
        files.entries.begin(), files.entries.end(), [](const V3File& a, const V3File& b) { return a.path == b.path; });
    files.entries.erase(duplicate, files.entries.end());
    return files;
}

} // namespace lk::postman
