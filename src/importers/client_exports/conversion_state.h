#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "support/json.h"
#include "support/message.h"

namespace lk::importers::client_exports {

// The export being converted, as the format detector names it.
enum class ExportKind : std::uint8_t {
    InsomniaV4 = 0,
    InsomniaV5 = 1,
    HoppscotchCollection = 2,
    HoppscotchEnvironment = 3,
};

inline bool is_hoppscotch(ExportKind kind)
{
    return kind == ExportKind::HoppscotchCollection || kind == ExportKind::HoppscotchEnvironment;
}

// The schema label of the collections of an export kind.
std::string_view export_schema_label(ExportKind kind);

enum class NoteKind : std::uint8_t {
    ScriptsKept = 0,
    TemplateExpressions = 1,
    FolderVariables = 2,
    FileAttachment = 3,
    UnsupportedItem = 4,
    TokenPrefix = 5,
    ResponseTags = 6,
};

// What the conversion did not carry over, at the name of the item concerned;
// `arguments` fill the message's "{name}" places.
struct ConversionNote {
    std::string text;
    NoteKind kind;
    std::vector<std::pair<std::string, std::string>> arguments = {};
};

const Message& note_message(NoteKind kind);

// One conversion of one export: what it built and what it noted, in order.
struct ConversionState {
    std::vector<Json> collections;
    std::vector<Json> environments;
    std::vector<ConversionNote> notes;
    ExportKind kind;
    Lang language; // of the texts written into what is built
    // The names of an Insomnia export's requests by id, for the notes of the tags that refer to them.
    std::unordered_map<std::string, std::string> request_names;

    explicit ConversionState(ExportKind export_kind, Lang text_language = Lang::En)
        : kind(export_kind), language(text_language)
    {
    }
};

void add_conversion_note(ConversionState& state, std::string_view text, NoteKind kind);

// The trimmed `name` of a resource, or the fallback when that is blank or absent.
std::string resource_name(const Json& resource, std::string_view fallback);
// The id of a resource: "/meta/id", else `_id`, `_ref_id` or `id`; empty when none.
// A view into the export.
std::string_view resource_id(const Json& resource);
// Whether an id names its resource for good: not empty, not internal ("__").
bool is_usable_id(std::string_view id);
// Ascending `metaSortKey` (0 when absent or not a number), stable.
void sort_by_meta_sort_key(std::vector<const Json*>& resources);

// The member of an object; null when the value is no object or has none.
const Json* member(const Json& value, std::string_view key);
// The member when it is a text.
const std::string* string_member(const Json& value, std::string_view key);
// A description: `description` when a text, else "/meta/description", else empty.
std::string description_of(const Json& source);

} // namespace lk::importers::client_exports
