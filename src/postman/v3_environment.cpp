/*
 * Converts environments between YAML files and stored Postman documents, and holds the file
 * hashing, path comparison and folder pruning helpers. Reading turns each variable into JSON and
 * puts the source path and text under `_postman_v3`. Writing loads the stored environment, parses
 * that record again and merges the current variables into the kept mapping, so the file name and
 * the form of its entries can survive a round trip. The kept text only guides the form; names and
 * variables come from the store, except that a secret's value comes from the kept text.
 */
#include "postman/v3_environment.h"

#include <fstream>

#include "db/environment_store.h"
#include "db/key_text.h"
#include "db/postman_raw_store.h"
#include "postman/json_texts.h"
#include "postman/v3_file_names.h"
#include "support/utf8.h"
#include "yaml/yaml_emitter.h"
#include "yaml/yaml_json.h"
#include "yaml/yaml_loader.h"
#include "yaml/yaml_merge.h"

namespace lk::postman {

using yaml::push_yaml_entry;
using yaml::yaml_plain;
using yaml::yaml_string;
using yaml::YamlEntry;
using yaml::YamlNode;

namespace {

std::string environment_stem(std::string_view path)
{
    std::string_view name = path.substr(path.rfind('/') + 1);
    // The compound suffixes are tried before plain `.yaml`; otherwise `dev.environment.yaml` would
    // give `dev.environment` instead of `dev`.
    for (auto [suffix, longer_than] :
        {std::pair<std::string_view, std::size_t> {".environment.yaml", 16}, {".globals.yaml", 12}}) {
        if (name.size() > longer_than && name.ends_with(suffix))
            return std::string(name.substr(0, name.size() - suffix.size()));
    }
    for (std::string_view suffix : {".yaml", ".yml"}) {
        if (name.ends_with(suffix))
            return std::string(name.substr(0, name.size() - suffix.size()));
    }
    return std::string(name);
}

Json environment_variable(const YamlNode& item, V3Notes& notes, const Place& place)
{
    bool secret = yaml_member_text(&item, "type") == "secret";
    // Two spellings mark a secret: `type: secret`, or a true `secret` key under another or no
    // type. A `secret` value that does not read as a boolean leaves the variable plain.
    if (yaml_member_text(&item, "type") != "secret" && item.find("secret"))
        secret = yaml::yaml_bool(*item.find("secret")) == true;
    if (const YamlNode* source = item.find("source"))
        notes.push_back(
            V3Note {.kind = V3NoteKind::VaultSecret, .detail = yaml_member_text(source, "provider"), .place = place});
    // A variable counts as enabled unless `enabled` reads as false; a missing or unreadable value
    // means true.
    const YamlNode* enabled = item.find("enabled");
    Json variable = {{"key", yaml_member_text(&item, "key")}, {"value", yaml_member_text(&item, "value")},
        {"type", secret ? "secret" : "default"},
        {"enabled", enabled ? yaml::yaml_bool(*enabled).value_or(true) : true}};
    if (auto description = yaml_member_text(&item, "description"); !description.empty())
        variable["description"] = description;
    return variable;
}

} // namespace

Json read_v3_environment(
    std::string_view path, std::string_view text, const YamlNode& root, EnvironmentScope scope, V3Notes& notes)
{
    std::string name = given_name(&root).value_or(environment_stem(path));
    Place place {name};
    std::vector<std::string> unknown;
    for (const auto& entry : root.entries) {
        if (entry.key != "id" && entry.key != "name" && entry.key != "values")
            unknown.push_back(entry.key);
    }
    if (!unknown.empty())
        notes.push_back(V3Note {.kind = V3NoteKind::UnknownKeys, .keys = std::move(unknown), .place = place});
    Json values = Json::array();
    const YamlNode* given = root.find("values");
    if (given && given->is_sequence()) {
        for (const auto& item : given->items) {
            if (item.is_mapping())
                values.push_back(environment_variable(item, notes, place));
        }
    } else if (given && given->is_mapping()) {
        notes.push_back(V3Note {.kind = V3NoteKind::MapForList, .field = "values", .place = place});
        for (const auto& entry : given->entries) {
            // A nested value has no text of its own, so it is stored as JSON text: `a: [1, 2]`
            // yields a string holding the array.
            auto value = yaml::yaml_text(entry.value);
            values.push_back(
                {{"key", entry.key}, {"value", value ? *value : write_json(yaml::yaml_to_json(entry.value))},
                    {"type", "default"}, {"enabled", true}});
        }
    }
    Json document = Json::object();
    if (auto id = yaml_member_text(&root, "id"); !id.empty())
        document["id"] = id;
    document["name"] = name;
    document["values"] = std::move(values);
    document["_postman_variable_scope"] = scope == EnvironmentScope::Globals ? "globals" : "environment";
    // `write_v3_environment` reads both fields back: `file` for the stem, `yaml` for the mapping
    // it merges into.
    document["_postman_v3"] = {{"file", std::string(path)}, {"yaml", std::string(text)}};
    return document;
}

std::optional<Json> read_environment_yaml(std::string_view path, std::string_view text)
{
    auto loaded = yaml::load_yaml(text);
    if (loaded.is_error())
        return std::nullopt;
    const YamlNode& root = loaded.value();
    const YamlNode* values = root.is_mapping() ? root.find("values") : nullptr;
    if (!values || root.find("$kind") || values->is_scalar())
        return std::nullopt;
    V3Notes notes;
    return read_v3_environment(path, text, root, EnvironmentScope::Environment, notes);
}

namespace {

const YamlNode* kept_item(const YamlNode* kept_values, const std::string& key)
{
    if (!kept_values || !kept_values->is_sequence())
        return nullptr;
    for (const auto& item : kept_values->items) {
        // The check for a present `key` matters for a variable with an empty key: a missing one
        // also reads as empty text and would match.
        if (item.is_mapping() && item.find("key") && yaml_member_text(&item, "key") == key)
            return &item;
    }
    return nullptr;
}

// Builds one item of `values`, following the kept item where it leaves a choice of form. What is
// written here has to read back through `environment_variable` with the same flags.
YamlNode variable_yaml(const documents::Variable& variable, const YamlNode* kept)
{
    std::vector<YamlEntry> entries;
    push_yaml_entry(entries, "key", yaml_string(variable.key));
    const YamlNode* kept_value = kept ? kept->find("value") : nullptr;
    // A secret's stored value is never written out. The file keeps the value node it already had,
    // or gets no `value` at all.
    if (!variable.secret)
        push_yaml_entry(entries, "value", yaml_string(variable.value));
    else if (kept_value)
        push_yaml_entry(entries, "value", *kept_value);
    // Enabled is the reader's default, so the key is left out only when the kept item lacks it
    // too. A disabled variable always gets `enabled: false`.
    if (!(kept && !kept->find("enabled") && variable.enabled))
        push_yaml_entry(entries, "enabled", yaml_plain(variable.enabled ? "true" : "false"));
    // Keeps the spelling the file used: an item with a `secret` key gets `secret: true`, others
    // get `type: secret`.
    if (variable.secret) {
        if (kept && kept->find("secret"))
            push_yaml_entry(entries, "secret", yaml_plain("true"));
        else
            push_yaml_entry(entries, "type", yaml_string("secret"));
    } else if (const YamlNode* type = kept ? kept->find("type") : nullptr; type && yaml::yaml_text(*type) != "secret") {
        push_yaml_entry(entries, "type", *type);
    }
    if (!variable.description.empty())
        push_yaml_entry(entries, "description", yaml_string(variable.description));
    // The list also names keys that may have been left out above, such as `secret` once a variable
    // is no longer secret.
    return yaml::merge_yaml_entries(kept, entries, {"value", "enabled", "type", "secret", "description"});
}

} // namespace

Result<std::pair<std::string, std::string>> write_v3_environment(db::Connection& connection, std::string_view id)
{
    db::Environment environment = TRY(db::load_environment(connection, id));
    Json raw = parse_raw_json(TRY(db::load_postman_raw(connection, db::RawTable::Environments, id)));
    const Json* part = member(&raw, "_postman_v3");
    auto kept = kept_v3_yaml(part);
    std::optional<std::string> kept_stem;
    if (auto file = text_member(part, "file"))
        kept_stem = stem_of_path(*file, ".environment.yaml");
    std::string stem = v3_file_stem(environment.name, kept_stem, kept ? &*kept : nullptr);
    // Points into `kept`, which therefore has to stay alive and unmoved until the merge below.
    const YamlNode* kept_values = kept ? kept->find("values") : nullptr;
    YamlNode values = YamlNode::sequence();
    for (const auto& variable : environment.variables)
        values.items.push_back(variable_yaml(variable, kept_item(kept_values, variable.key)));
    std::vector<YamlEntry> root;
    push_yaml_entry(root, "name", yaml_string(environment.name));
    push_yaml_entry(root, "values", std::move(values));
    YamlNode merged = yaml::merge_yaml_entries(kept ? &*kept : nullptr, root, {"name", "values"});
    return std::pair {stem + ".environment.yaml", yaml::emit_yaml(merged)};
}

std::uint64_t fnv_hash(std::string_view bytes)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    // Bytes are taken as unsigned: a signed 0xFF would extend to 64 one bits and change the hash.
    // The xor comes before the multiplication, which is what makes this FNV-1a, and the product
    // wraps modulo 2^64.
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::optional<std::uint64_t> file_fnv_hash(const std::filesystem::path& path)
{
    // Binary mode keeps line endings untranslated, so the result equals `fnv_hash` of the same
    // bytes in memory. An empty file still has a hash; none means failure.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return std::nullopt;
    return fnv_hash(bytes);
}

bool paths_equal_ignore_case(const std::filesystem::path& a, const std::filesystem::path& b)
{
    return db::full_lower_case_text(path_text(a)) == db::full_lower_case_text(path_text(b));
}

bool dir_is_empty(const std::filesystem::path& path)
{
    std::error_code error;
    std::filesystem::directory_iterator entries(path, error);
    if (error)
        return false;
    // A failed increment moves the iterator to the end and leaves the loop, so the final return is
    // what reports a broken listing as not empty.
    for (auto it = entries; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error || it->path().filename() != ".DS_Store")
            return false;
    }
    return !error;
}

// Climbs from the parent of `path` and stops at the first folder it may not or cannot remove. With
// root `/c` and path `/c/a/b/x.yaml` it tries `/c/a/b`, then `/c/a`, and stops at `/c`.
void prune_empty_dirs(const std::filesystem::path& root, const std::filesystem::path& path)
{
    std::filesystem::path dir = path.parent_path();
    while (!dir.empty()) {
        auto relative = dir.lexically_relative(root);
        // This compares path text without touching the disk, so both paths must be written in the
        // same form. A folder outside gives a relative path starting with `..`, and an absolute
        // path against a relative root gives an empty one.
        bool inside = !relative.empty() && *relative.begin() != ".." && relative != ".";
        if (dir == root || !inside || !dir_is_empty(dir))
            return;
        std::error_code ignored;
        // A folder can only be removed once it holds nothing. If this deletion fails, the removal
        // below fails as well and ends the climb.
        std::filesystem::remove(dir / ".DS_Store", ignored);
        std::error_code error;
        if (!std::filesystem::remove(dir, error) || error)
            return;
        // The parent of a filesystem root is itself, which would otherwise loop forever.
        if (dir.parent_path() == dir)
            return;
        dir = dir.parent_path();
    }
}

} // namespace lk::postman
