/*
 * Converts headers, parameters, form fields and saved responses into Postman entries, and decides
 * which inherited entries an item still needs. Entries first pass through key_value_entry or
 * urlencoded_pairs, which settle on the names `key` and `value`; the merging functions compare by
 * `key`, so they expect converted lists. An entry is in force unless its `disabled` is exactly
 * true, and that rule decides whether an own entry replaces an inherited one.
 */
#include "importers/client_exports/key_values.h"

#include "importers/client_exports/templates.h"
#include "importers/har/urlencoded.h"
#include "postman/json_texts.h"
#include "support/ascii_text.h"
#include "support/utf8.h"

namespace lk::importers::client_exports {

namespace {

bool is_true(const Json* value) { return value && value->is_boolean() && value->get<bool>(); }

std::string_view key_of(const Json& entry)
{
    // The view points into the entry. An entry without a text key gives "", so such entries match
    // one another.
    const auto* key = string_member(entry, "key");
    return key ? std::string_view(*key) : std::string_view();
}

} // namespace

Json key_value_entry(ExportKind kind, const Json& entry)
{
    Json out = Json::object();
    // `name` stands in only when `key` is absent; a `key` that is null or empty is still taken.
    const Json* key = member(entry, "key");
    if (!key)
        key = member(entry, "name");
    out["key"] = rewrite_template(kind, postman::json_text(key));
    out["value"] = rewrite_template(kind, postman::json_text(member(entry, "value")));
    bool disabled = is_true(member(entry, "disabled"));
    // `active` is the opposite flag and can only switch an entry off: `active` false gives
    // disabled true, but `active` true does not undo `disabled` true.
    if (const Json* active = member(entry, "active"); !disabled && active && active->is_boolean())
        disabled = !active->get<bool>();
    out["disabled"] = disabled;
    out["description"] = description_of(entry);
    return out;
}

std::vector<Json> convert_pair_list(ExportKind kind, const Json& source, std::string_view member_name)
{
    std::vector<Json> entries;
    if (const Json* list = member(source, member_name); list && list->is_array())
        for (const auto& element : *list)
            entries.push_back(key_value_entry(kind, element));
    return entries;
}

std::vector<Json> urlencoded_pairs(ExportKind kind, std::string_view text)
{
    std::vector<Json> entries;
    // These entries have no `disabled` member, so is_enabled_entry counts them as enabled.
    for (const auto& row : har::urlencoded_rows(text))
        entries.push_back(Json {{"key", rewrite_template(kind, row["key"].get<std::string>())},
            {"value", rewrite_template(kind, row["value"].get<std::string>())}});
    return entries;
}

bool is_enabled_entry(const Json& entry) { return !is_true(member(entry, "disabled")); }

bool has_enabled_key(const std::vector<Json>& entries, std::string_view key)
{
    for (const auto& entry : entries)
        if (is_enabled_entry(entry) && iequals_ascii(key_of(entry), key))
            return true;
    return false;
}

std::vector<Json> inherited_entries(const std::vector<Json>& inherited, const std::vector<Json>& own)
{
    std::vector<Json> kept;
    // A disabled own entry replaces nothing: with an inherited "Accept" and an own "accept" that
    // is disabled, the inherited one stays. Disabled inherited entries are carried along with
    // their flag.
    for (const auto& entry : inherited)
        if (!has_enabled_key(own, key_of(entry)))
            kept.push_back(entry);
    return kept;
}

std::vector<Json> merge_inherited_headers(const std::vector<Json>& inherited, std::vector<Json> own)
{
    // Has to run before the loop, which moves the own entries out and leaves no keys to compare.
    auto merged = inherited_entries(inherited, own);
    for (auto& entry : own)
        merged.push_back(std::move(entry));
    return merged;
}

Json saved_response_to_example(ExportKind kind, const Json& response, const Json& item)
{
    // A missing member becomes an explicit null, so the example has the same members whatever the
    // response holds.
    auto copy_of = [](const Json* value) { return value ? *value : Json(nullptr); };
    Json headers = Json::array();
    for (auto& entry : convert_pair_list(kind, response, "headers"))
        headers.push_back(std::move(entry));
    Json example = Json::object();
    example["name"] = resource_name(response, "Response");
    example["header"] = std::move(headers);
    example["code"] = copy_of(member(response, "code"));
    example["status"] = copy_of(member(response, "status"));
    example["body"] = copy_of(member(response, "body"));
    // Copied from the item under construction, so its `request` must be set before this runs;
    // otherwise the example gets null.
    example["originalRequest"] = copy_of(member(item, "request"));
    return example;
}

std::vector<Json> responses_to_examples(ExportKind kind, const Json& request, const Json& item)
{
    std::vector<Json> examples;
    const Json* responses = member(request, "responses");
    // `responseExamples` is looked at only when `responses` is absent, and only as an object.
    const Json* saved = responses ? responses : member(request, "responseExamples");
    if (saved && saved->is_object())
        for (const auto& [name, response] : saved->items())
            examples.push_back(saved_response_to_example(kind, response, item));
    // The list form is accepted for `responses` alone. It cannot be both object and list, so no
    // response is added twice.
    if (responses && responses->is_array())
        for (const auto& response : *responses)
            examples.push_back(saved_response_to_example(kind, response, item));
    return examples;
}

std::optional<std::string> bearer_prefix(const Json& auth)
{
    const auto* type = string_member(auth, "type");
    // The type must match "bearer" exactly, in lower case. An absent `disabled` counts as enabled.
    if (!type || *type != "bearer" || is_true(member(auth, "disabled")))
        return std::nullopt;
    const auto* prefix = string_member(auth, "prefix");
    if (!prefix)
        return std::nullopt;
    auto trimmed = trim_unicode_space(*prefix);
    // A blank prefix means no custom one, the same as a missing member, while " Token " gives
    // "Token".
    if (trimmed.empty())
        return std::nullopt;
    return std::string(trimmed);
}

} // namespace lk::importers::client_exports
