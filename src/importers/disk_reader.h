#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "importers/import_steps.h"
#include "support/message.h"

namespace lk::importers {

inline constexpr std::uint64_t max_import_file_size = 268'435'456;
inline constexpr int max_folder_depth = 7;

struct NamedDocument {
    std::string name;
    std::string contents;
};

// Reads the files and folders the user gave, in order: every file's bytes, the
// files of folder-format collections, the .http files of a folder, and a skipped
// entry for what cannot be read. Reads nothing beyond these paths: links that
// lead out of a chosen folder are skipped, and the files of folders take their
// bytes and count from the import's budget, leaving the rest to archives.
ReadSources read_import_paths(const std::vector<std::filesystem::path>& paths, Lang lang, ArchiveBudget budget = {});
// Named documents (pasted text, downloads) read like files of those names.
ReadSources read_import_texts(std::vector<NamedDocument> documents);

// A file given as a path: its last component, or the whole path without one;
// under a root: the root's last component, "/" and the path relative to it.
std::string source_name_of_path(const std::filesystem::path& path, const std::optional<std::filesystem::path>& root);
// The text after the last " › " of a label, and of that the part after its last "/" or "\".
std::string_view label_last_piece(std::string_view label);
std::string_view label_file_name(std::string_view label);
bool is_http_file_name(std::string_view label);
// The file name without its last extension ("my.api.http" -> "my.api", ".rest" stays).
std::string source_stem(std::string_view label);

} // namespace lk::importers
