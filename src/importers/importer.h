#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "db/sqlite.h"
#include "importers/import_report.h"
#include "importers/merge_types.h"
#include "support/message.h"
#include "support/result.h"

namespace lk::importers {

// A place: the names leading to a thing, shown joined with " › ".
using Place = std::vector<std::string>;
inline constexpr std::string_view place_separator = " \u203A ";
std::string join_place(const Place& place);

// How writers treat an incoming collection or environment that matches a stored one.
struct DirectMode { };
struct PlanMode { };
struct ApplyMode {
    std::vector<MergeDecision> decisions;
};
using MergeMode = std::variant<DirectMode, PlanMode, ApplyMode>;

struct UnsupportedNote {
    std::string note;
    std::uint64_t count = 0;
    std::vector<std::string> places;
};

inline constexpr std::size_t max_warnings = 300;
inline constexpr std::size_t max_places = 3;

// The state of one import's write: the report being built and what the writers
// share. Belongs to the one thread that holds the connection's lock.
struct Importer {
    ImportReport report;
    Lang language = Lang::En;
    db::Connection* connection = nullptr;
    std::string source;
    std::unordered_set<std::string> known_postman_ids;
    std::unordered_set<std::string> created_environment_ids;
    std::unordered_set<std::string> created_collections;
    std::uint64_t globals_counter = 0;
    MergeMode merge_mode = DirectMode {};
    std::vector<MergePlan> plans;
    std::optional<std::string> schema_label;
    std::optional<std::string> copy_suffix;
    std::map<std::string, UnsupportedNote> unsupported_notes;
    std::set<std::string> request_setting_keys;
    std::uint64_t request_settings_count = 0;
    std::vector<std::string> request_settings_places;
    std::set<std::string> v3_field_keys;
    std::uint64_t v3_field_count = 0;
    std::vector<std::string> v3_field_places;
};

// Reads the Postman ids of the stored collections; everything else starts empty.
Result<Importer> new_importer(db::Connection& connection, Lang language);

// The template of the language with each "{name}" replaced, argument after argument.
std::string localized_message(
    Lang language, const Message& message, std::initializer_list<std::pair<std::string_view, std::string>> arguments);
std::string pick_message(Lang language, const Message& message);

void add_warning(Importer& importer, const Place& place, std::string message);
void note_unsupported(
    Importer& importer, std::string feature, std::uint64_t count, const Message& note, const Place& place);
void add_skipped(Importer& importer, std::string source, std::string reason);
// A decision of the apply mode by the plan's key; none in the other modes or without one.
const MergeDecision* find_decision(const Importer& importer, std::string_view key);

// Ends the run: the unsupported features sorted, the kept-setting summaries added.
ImportReport finish_import(Importer importer);

} // namespace lk::importers
