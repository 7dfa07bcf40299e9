#include "importers/import_report.h"

namespace lk::importers {

static Json merge_json(const std::optional<MergeCounts>& merge)
{
    return merge ? merge_counts_json(*merge) : Json();
}

static Json collection_json(const ImportedCollection& entry)
{
    Json out = Json::object();
    out["id"] = entry.id;
    out["name"] = entry.name;
    out["schema"] = entry.schema;
    out["folders"] = entry.folders;
    out["requests"] = entry.requests;
    out["variables"] = entry.variables;
    out["source"] = entry.source;
    out["duplicate"] = entry.duplicate;
    out["merge"] = merge_json(entry.merge);
    return out;
}

static Json environment_json(const ImportedEnvironment& entry)
{
    Json out = Json::object();
    out["id"] = entry.id;
    out["name"] = entry.name;
    out["variables"] = entry.variables;
    out["isGlobal"] = entry.is_global;
    out["source"] = entry.source;
    out["merge"] = merge_json(entry.merge);
    return out;
}

Json import_report_json(const ImportReport& report)
{
    Json collections = Json::array();
    for (const auto& entry : report.collections)
        collections.push_back(collection_json(entry));
    Json environments = Json::array();
    for (const auto& entry : report.environments)
        environments.push_back(environment_json(entry));
    Json skipped = Json::array();
    for (const auto& entry : report.skipped)
        skipped.push_back(Json{{"source", entry.source}, {"reason", entry.reason}});
    Json unsupported = Json::array();
    for (const auto& entry : report.unsupported)
        unsupported.push_back(
            Json{{"feature", entry.feature}, {"count", entry.count}, {"note", entry.note}, {"examples", entry.examples}});
    Json warnings = Json::array();
    for (const auto& entry : report.warnings)
        warnings.push_back(Json{{"source", entry.source}, {"location", entry.location}, {"message", entry.message}});

    Json out = Json::object();
    out["collections"] = std::move(collections);
    out["environments"] = std::move(environments);
    out["skipped"] = std::move(skipped);
    out["unsupported"] = std::move(unsupported);
    out["warnings"] = std::move(warnings);
    out["warningsTruncated"] = report.warnings_truncated;
    out["documents"] = report.documents;
    return out;
}

} // namespace lk::importers
