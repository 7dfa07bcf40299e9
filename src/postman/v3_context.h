#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "postman/conversion_notes.h"
#include "support/json.h"
#include "yaml/yaml_node.h"

namespace lk::postman {

// The files of one collection folder: paths relative to its root, "/" between
// segments, in byte order.
struct V3FolderFiles {
    std::string name;
    std::vector<std::pair<std::string, std::string>> unreadable;
    std::map<std::string, std::string> files;
};

enum class V3NoteKind {
    BrokenFile, // path, detail: the message
    NotARequest, // path, detail: the kind text
    UnknownKeys, // keys
    MapForList, // field, or none for a body text
    UnsupportedRequestKind, // detail: the kind text
    AuthByRules,
    ScriptsOfOtherRequests, // detail: the kind text
    RunRequestScript,
    VaultSecret, // detail: the provider
    WebsocketExamples, // count
    UrlQueryMismatch,
};

// One thing a folder read could not carry over as it stood, and where.
struct V3Note {
    V3NoteKind kind;
    std::string path;
    std::string detail;
    std::vector<std::string> keys;
    std::optional<std::string> field;
    std::uint64_t count = 0;
    Place place;
};

using V3Notes = std::vector<V3Note>;

// What every reader of one folder read shares.
struct V3ReadContext {
    V3Notes notes;
    // {file, yaml} of request files of kinds kept unread.
    std::vector<Json> kept_requests;
    const V3FolderFiles& files;
};

void add_v3_note(V3ReadContext& context, const Place& place, V3Note note);
// One `unknown_keys` note for the keys of a mapping outside `known`, in file order.
void note_unknown_v3_keys(
    V3ReadContext& context, const yaml::YamlNode& node, const std::vector<std::string_view>& known, const Place& place);

// The node's text, trimmed, as a finite decimal number; none otherwise.
std::optional<double> yaml_number(const yaml::YamlNode& node);
// The value of a key of a mapping; null when the node is no mapping or lacks it.
const yaml::YamlNode* yaml_member(const yaml::YamlNode* node, std::string_view key);
// The text of a key's value; empty when it is missing or has no text.
std::string yaml_member_text(const yaml::YamlNode* node, std::string_view key);
// A `name` that is not blank, untrimmed.
std::optional<std::string> given_name(const yaml::YamlNode* node);
// A finite `order`.
std::optional<double> given_order(const yaml::YamlNode* node);

// Siblings by order (entries with one first, smaller first), then name bytes;
// stable.
struct V3SortEntry {
    std::optional<double> order;
    std::string name;
    Json value;
};
void sort_v3_entries(std::vector<V3SortEntry>& entries);

// A path every segment of which stays inside the folder: no empty, "." or ".."
// segment, no NUL.
bool is_inside_path(std::string_view path);

} // namespace lk::postman
