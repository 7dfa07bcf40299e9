/*
 * Defines the report of an import run as plain data: lists of records for what was stored,
 * skipped, not supported or warned about, with counters beside them. The codec declarations at the
 * end let each record, and the report that nests them, pass to and from JSON. A new member also
 * needs an entry in the tables of import_report.cpp.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "importers/merge_types.h"
#include "support/json.h"
#include "support/json_record.h"

namespace lk::importers {

struct ImportedCollection {
    std::string id;
    std::string name;
    std::string schema;
    std::uint64_t folders = 0;
    std::uint64_t requests = 0;
    std::uint64_t variables = 0;
    std::string source;
    bool duplicate = false;
    // Empty unless it is set, which is not the same as counts that are all zero.
    std::optional<MergeCounts> merge;
};

struct ImportedEnvironment {
    std::string id;
    std::string name;
    std::uint64_t variables = 0;
    bool is_global = false;
    std::string source;
    std::optional<MergeCounts> merge;
};

struct SkippedSource {
    std::string source;
    std::string reason;
};

struct UnsupportedFeature {
    std::string feature;
    // A number of its own, not the size of examples.
    std::uint64_t count = 0;
    std::string note;
    std::vector<std::string> examples;
};

struct ImportWarning {
    std::string source;
    std::string location;
    std::string message;
};

// What one import run did, as the page shows it.
struct ImportReport {
    std::vector<ImportedCollection> collections;
    std::vector<ImportedEnvironment> environments;
    std::vector<SkippedSource> skipped;
    std::vector<UnsupportedFeature> unsupported;
    std::vector<ImportWarning> warnings;
    std::uint64_t warnings_truncated = 0;
    std::uint64_t documents = 0;
};

} // namespace lk::importers

namespace lk {

// Declared in lk, outside the namespace of the structs, hence the qualified names.
LK_JSON_CODEC(importers::ImportedCollection);
LK_JSON_CODEC(importers::ImportedEnvironment);
LK_JSON_CODEC(importers::SkippedSource);
LK_JSON_CODEC(importers::UnsupportedFeature);
LK_JSON_CODEC(importers::ImportWarning);
LK_JSON_CODEC(importers::ImportReport);

} // namespace lk
