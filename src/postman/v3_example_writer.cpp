/*
 * Writes the saved responses of a request as companion YAML files and provides the matching of
 * such files with records from an earlier read. `v3_example_yaml` drives it: it loads the kept
 * records, pairs each example with one by name, builds the request and response mappings, merges
 * them into the record's mapping and appends the text to `files`. A paired example keeps its old
 * file stem, while a new one gets a stem made from its name. The matcher and the set of taken
 * stems live for one call, so names are unique within one examples folder only.
 */
#include "postman/v3_example_writer.h"

#include <algorithm>

#include "postman/json_texts.h"
#include "postman/v3_context.h"
#include "postman/v3_file_names.h"
#include "postman/v3_request_writer.h"
#include "yaml/yaml_emitter.h"
#include "yaml/yaml_loader.h"
#include "yaml/yaml_merge.h"

namespace lk::postman {

using yaml::push_yaml_entry;
using yaml::yaml_plain;
using yaml::yaml_string;
using yaml::YamlEntry;
using yaml::YamlNode;

// The entry is stamped with the owner that `files` holds at this moment, so a caller has to set
// `owner` before adding.
void add_v3_file(V3Files& files, std::string path, std::string text)
{
    files.entries.push_back(V3File {std::move(path), std::move(text), files.owner});
}

std::vector<KeptCompanionFile> kept_companion_files(const Json* kept, std::string_view key, std::string_view suffix)
{
    std::vector<KeptCompanionFile> records;
    const Json* list = member(kept, key);
    if (!list || !list->is_array())
        return records;
    for (const auto& element : *list) {
        auto file = text_member(&element, "file");
        auto text = text_member(&element, "yaml");
        // A record without both texts, or whose YAML does not load, is skipped; its example is
        // then written as if it were new.
        if (!file || !text)
            continue;
        auto loaded = yaml::load_yaml(*text);
        if (loaded.is_error())
            continue;
        std::string stem = stem_of_path(*file, suffix);
        // The file stem stands in when the YAML has no `name` text, so a file `OK.example.yaml`
        // without one still matches an example named `OK`.
        std::string name = stem;
        if (loaded.value().is_mapping()) {
            if (const YamlNode* given = loaded.value().find("name");
                given && !yaml::yaml_text(*given).value_or("").empty())
                name = *yaml::yaml_text(*given);
        }
        // Must be read before `release_value` hands the node over to the record.
        auto order = given_order(&loaded.value());
        records.push_back({std::move(name), std::move(stem), loaded.release_value(), order});
    }
    return records;
}

KeptCompanionMatcher::KeptCompanionMatcher(std::vector<KeptCompanionFile> records) : m_records(std::move(records))
{
    // Uses the same ordering as `sort_v3_entries`. If the two differ, examples sharing a name
    // would be paired with each other's records.
    std::stable_sort(m_records.begin(), m_records.end(), [](const KeptCompanionFile& a, const KeptCompanionFile& b) {
        if (a.order.has_value() != b.order.has_value())
            return a.order.has_value();
        if (a.order && *a.order != *b.order)
            return *a.order < *b.order;
        return a.name < b.name;
    });
    // Runs parallel to `m_records` by index, so the records must not be reordered or resized after
    // this.
    m_used.assign(m_records.size(), false);
}

// Gives the first unused record of that name and marks it used. With two records `OK` of orders
// 1000 and 2000, the first call returns the one with 1000, the second the other, and a third null.
// The pointer stays valid as long as the matcher lives.
const KeptCompanionFile* KeptCompanionMatcher::take(const std::string& name)
{
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        if (!m_used[i] && m_records[i].name == name) {
            m_used[i] = true;
            return &m_records[i];
        }
    }
    return nullptr;
}

std::optional<YamlNode> json_key_values_yaml(const Json* value)
{
    if (!value || !value->is_array() || value->empty())
        return std::nullopt;
    YamlNode list = YamlNode::sequence();
    for (const auto& element : *value) {
        YamlNode item = YamlNode::mapping();
        item.entries.push_back({"key", yaml_string(json_text(member(&element, "key")))});
        item.entries.push_back({"value", yaml_string(json_text(member(&element, "value")))});
        // Only a real boolean true is written; false, a missing value or a text such as `"true"`
        // leaves the key out.
        const Json* disabled = member(&element, "disabled");
        if (disabled && disabled->is_boolean() && disabled->get<bool>())
            item.entries.push_back({"disabled", yaml_plain("true")});
        list.items.push_back(std::move(item));
    }
    return list;
}

namespace {

YamlNode mapping_of(std::vector<YamlEntry> entries)
{
    YamlNode node = YamlNode::mapping();
    node.entries = std::move(entries);
    return node;
}

// Maps a Postman body to a `type` and `content` pair, whose content is text for raw, a `src`
// mapping for a file and a list for forms. An unknown or missing mode gives none, and the request
// then has no `body`.
std::optional<YamlNode> example_body_yaml(const Json* body)
{
    auto mode = text_member(body, "mode");
    if (!mode)
        return std::nullopt;
    if (*mode == "raw") {
        auto language = text_member(member(member(body, "options"), "raw"), "language");
        return mapping_of({{"type", yaml_string(language.value_or("text"))},
            {"content", yaml_string(json_text(member(body, "raw")))}});
    }
    if (*mode == "file")
        return mapping_of({{"type", yaml_string("file")},
            {"content", mapping_of({{"src", yaml_string(json_text(member(member(body, "file"), "src")))}})}});
    // The fields sit under a key named like the mode itself. Without any, `content` is an empty
    // list, so it is present for every form body.
    if (*mode == "formdata" || *mode == "urlencoded")
        return mapping_of({{"type", yaml_string(*mode)},
            {"content", json_key_values_yaml(member(body, *mode)).value_or(YamlNode::sequence())}});
    return std::nullopt;
}

YamlNode example_request_yaml(const Json& request)
{
    std::vector<YamlEntry> entries;
    push_yaml_entry(entries, "method", yaml_string(text_member(&request, "method").value_or("GET")));
    const Json* url = member(&request, "url");
    // Postman allows a URL as plain text or as an object with its text in `raw`; a missing one is
    // written as empty text.
    std::string url_text = url && url->is_string() ? url->get<std::string>() : text_member(url, "raw").value_or("");
    push_yaml_entry(entries, "url", yaml_string(url_text));
    if (auto headers = json_key_values_yaml(member(&request, "header")))
        push_yaml_entry(entries, "headers", std::move(*headers));
    if (auto body = example_body_yaml(member(&request, "body")))
        push_yaml_entry(entries, "body", std::move(*body));
    return mapping_of(std::move(entries));
}

bool is_unsigned_integer(const Json* code)
{
    // The JSON library keeps signed and unsigned integers apart, so a 200 built from a signed
    // value needs the second test. Negative, fractional and text codes are refused.
    return code && (code->is_number_unsigned() || (code->is_number_integer() && code->get<std::int64_t>() >= 0));
}

YamlNode example_response_yaml(const Json& example)
{
    std::vector<YamlEntry> entries;
    // The caller writes `response` in any case, so an example that is no object gets an empty
    // mapping.
    if (!example.is_object())
        return mapping_of(std::move(entries));
    const Json* code = member(&example, "code");
    if (is_unsigned_integer(code))
        push_yaml_entry(entries, "statusCode", yaml_plain(write_json(*code)));
    if (auto status = text_member(&example, "status"); status && !status->empty())
        push_yaml_entry(entries, "statusText", yaml_string(*status));
    if (auto headers = json_key_values_yaml(member(&example, "header")))
        push_yaml_entry(entries, "headers", std::move(*headers));
    auto body = text_member(&example, "body");
    auto language = text_member(&example, "_postman_previewlanguage");
    // Either part is enough for a body: a language `html` without text gives `type: html` with
    // empty content, and text without a language gets type `text`.
    if ((body && !body->empty()) || (language && !language->empty())) {
        std::string type = language && !language->empty() ? *language : "text";
        push_yaml_entry(
            entries, "body", mapping_of({{"type", yaml_string(type)}, {"content", yaml_string(body.value_or(""))}}));
    }
    return mapping_of(std::move(entries));
}

// Includes `request`, which is not written for an example without an `originalRequest` object.
const std::vector<std::string_view> example_managed = {"name", "order", "request", "response"};

} // namespace

void v3_example_yaml(V3Files& files, const std::vector<Json>& examples, const std::string& resources, const Json* kept)
{
    KeptCompanionMatcher records(kept_companion_files(kept, "examples", ".example.yaml"));
    std::set<std::string> taken;
    for (std::size_t i = 0; i < examples.size(); ++i) {
        const Json& example = examples[i];
        auto given = text_member(&example, "name");
        // The fallback counts from 1, so an unnamed second example becomes `Example 2`, and that
        // name is also used to look for its record.
        std::string name = given && !given->empty() ? *given : "Example " + std::to_string(i + 1);
        const KeptCompanionFile* record = records.take(name);
        // Kept stems go through the uniqueness check too. Two new examples named `OK` get the
        // stems `OK` and `OK (2)`.
        std::string stem = unique_file_stem(record ? record->stem : sanitize_file_name(name), taken);
        std::vector<YamlEntry> entries;
        push_yaml_entry(entries, "$kind", yaml_string("http-example"));
        push_yaml_entry(entries, "name", yaml_string(name));
        // The order follows the position in the list, 1000, 2000, 3000 and so on, and replaces
        // whatever order the kept file had.
        push_yaml_entry(entries, "order", format_yaml_number(static_cast<double>((i + 1) * 1000)));
        if (const Json* request = member(&example, "originalRequest"); request && request->is_object())
            push_yaml_entry(entries, "request", example_request_yaml(*request));
        push_yaml_entry(entries, "response", example_response_yaml(example));
        YamlNode mapping = yaml::merge_yaml_entries(record ? &record->mapping : nullptr, entries, example_managed);
        add_v3_file(files, resources + "/examples/" + stem + ".example.yaml", yaml::emit_yaml(mapping));
    }
}

} // namespace lk::postman
