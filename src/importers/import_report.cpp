/*
 * Ties the members of the report structs to their JSON keys. Each struct has a constexpr table of
 * member pointers and key names, and the codec macros at the end take these tables to define what
 * import_report.h declares. The structs live in lk::importers and the codecs in lk, which is why
 * the using directive is needed for the short names.
 */
#include "importers/import_report.h"

#include <array>

namespace lk {

namespace {

using namespace importers;

// The array's length and type are deduced, so every entry must have the same type. Renaming a
// member without its entry stops the build, while a changed key compiles and breaks whoever reads
// the JSON.
constexpr std::array imported_collection_fields {
    json_field<&ImportedCollection::id>("id"),
    json_field<&ImportedCollection::name>("name"),
    json_field<&ImportedCollection::schema>("schema"),
    json_field<&ImportedCollection::folders>("folders"),
    json_field<&ImportedCollection::requests>("requests"),
    json_field<&ImportedCollection::variables>("variables"),
    json_field<&ImportedCollection::source>("source"),
    json_field<&ImportedCollection::duplicate>("duplicate"),
    json_field<&ImportedCollection::merge>("merge"),
};

// Keys are in camel case where members use underscores: is_global is written as "isGlobal".
constexpr std::array imported_environment_fields {
    json_field<&ImportedEnvironment::id>("id"),
    json_field<&ImportedEnvironment::name>("name"),
    json_field<&ImportedEnvironment::variables>("variables"),
    json_field<&ImportedEnvironment::is_global>("isGlobal"),
    json_field<&ImportedEnvironment::source>("source"),
    json_field<&ImportedEnvironment::merge>("merge"),
};

constexpr std::array skipped_source_fields {
    json_field<&SkippedSource::source>("source"),
    json_field<&SkippedSource::reason>("reason"),
};

constexpr std::array unsupported_feature_fields {
    json_field<&UnsupportedFeature::feature>("feature"),
    json_field<&UnsupportedFeature::count>("count"),
    json_field<&UnsupportedFeature::note>("note"),
    json_field<&UnsupportedFeature::examples>("examples"),
};

constexpr std::array import_warning_fields {
    json_field<&ImportWarning::source>("source"),
    json_field<&ImportWarning::location>("location"),
    json_field<&ImportWarning::message>("message"),
};

// The lists hold the records above, so their elements go through those codecs; the last two
// entries are plain numbers.
constexpr std::array import_report_fields {
    json_field<&ImportReport::collections>("collections"),
    json_field<&ImportReport::environments>("environments"),
    json_field<&ImportReport::skipped>("skipped"),
    json_field<&ImportReport::unsupported>("unsupported"),
    json_field<&ImportReport::warnings>("warnings"),
    json_field<&ImportReport::warnings_truncated>("warningsTruncated"),
    json_field<&ImportReport::documents>("documents"),
};

} // namespace

// The struct, its quoted name and its table must match on each line.
LK_JSON_RECORD_CODEC(ImportedCollection, "struct ImportedCollection", imported_collection_fields)
LK_JSON_RECORD_CODEC(ImportedEnvironment, "struct ImportedEnvironment", imported_environment_fields)
LK_JSON_RECORD_CODEC(SkippedSource, "struct SkippedSource", skipped_source_fields)
LK_JSON_RECORD_CODEC(UnsupportedFeature, "struct UnsupportedFeature", unsupported_feature_fields)
LK_JSON_RECORD_CODEC(ImportWarning, "struct ImportWarning", import_warning_fields)
LK_JSON_RECORD_CODEC(ImportReport, "struct ImportReport", import_report_fields)

} // namespace lk
