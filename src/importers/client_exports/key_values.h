#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "importers/client_exports/conversion_state.h"

namespace lk::importers::client_exports {

// One header, parameter or form field as {key, value, disabled, description};
// key and value with their references rewritten.
Json key_value_entry(ExportKind kind, const Json& entry);
// `key_value_entry` of each element of the member when it is a list.
std::vector<Json> convert_pair_list(ExportKind kind, const Json& source, std::string_view member_name);
// The pairs of an application/x-www-form-urlencoded text as {key, value} entries.
std::vector<Json> urlencoded_pairs(ExportKind kind, std::string_view text);

// Whether an entry counts: its `disabled` is not true.
bool is_enabled_entry(const Json& entry);
// Whether an enabled entry has the key, ASCII letter case aside.
bool has_enabled_key(const std::vector<Json>& entries, std::string_view key);

// The inherited entries that no enabled own entry of the same key replaces.
std::vector<Json> inherited_entries(const std::vector<Json>& inherited, const std::vector<Json>& own);
// The kept inherited entries, then all own entries.
std::vector<Json> merge_inherited_headers(const std::vector<Json>& inherited, std::vector<Json> own);

// One saved response as an example of the item being built.
Json saved_response_to_example(ExportKind kind, const Json& response, const Json& item);
// The examples of a request's saved responses.
std::vector<Json> responses_to_examples(ExportKind kind, const Json& request, const Json& item);

// The custom prefix of an enabled bearer authentication, trimmed.
std::optional<std::string> bearer_prefix(const Json& auth);

} // namespace lk::importers::client_exports
