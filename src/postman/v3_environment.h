#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "db/sqlite.h"
#include "postman/v3_context.h"
#include "support/result.h"

namespace lk::postman {

enum class EnvironmentScope { Environment, Globals };

// A ".environment.yaml" file as a Postman environment document; none when it
// does not load or is no environment file (a mapping without `$kind` whose
// `values` is a list or a mapping). Notes are dropped.
std::optional<Json> read_environment_yaml(std::string_view path, std::string_view text);
// The same from a loaded root, noting what it cannot carry over.
Json read_v3_environment(
    std::string_view path, std::string_view text, const yaml::YamlNode& root, EnvironmentScope scope, V3Notes& notes);
// A stored environment as (file name, text), keeping its kept file's form.
Result<std::pair<std::string, std::string>> write_v3_environment(db::Connection& connection, std::string_view id);

// The file's 64-bit FNV-1a hash; none when it cannot be read.
std::optional<std::uint64_t> file_fnv_hash(const std::filesystem::path& path);
std::uint64_t fnv_hash(std::string_view bytes);
// Both paths fully lower-cased, then compared byte for byte.
bool paths_equal_ignore_case(const std::filesystem::path& a, const std::filesystem::path& b);
// Lists and holds nothing but ".DS_Store" entries.
bool dir_is_empty(const std::filesystem::path& path);
// Removes the directories above `path` that are empty, up to but never `root`.
void prune_empty_dirs(const std::filesystem::path& root, const std::filesystem::path& path);

} // namespace lk::postman
