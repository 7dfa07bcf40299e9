#include "db/duplicate_finder.h"

#include <unordered_map>

#include "db/collection_requests.h"
#include "db/duplicate_key.h"
#include "db/key_text.h"
#include "db/request_compare.h"

namespace lk::db {

Result<std::vector<DuplicateGroup>> find_duplicate_groups(Connection& connection, std::string_view collection_id)
{
    auto requests = TRY(load_collection_requests(connection, collection_id));

    // Group members as indexes into `requests`, groups in the order they were opened.
    std::vector<std::vector<std::size_t>> grouped;
    std::unordered_map<std::string, std::size_t> group_of_key;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        if (trim_unicode_space(requests[i].data.url).empty())
            continue;
        auto [found, opened] = group_of_key.try_emplace(duplicate_key(requests[i].data), grouped.size());
        if (opened)
            grouped.emplace_back();
        grouped[found->second].push_back(i);
    }

    std::vector<DuplicateGroup> groups;
    for (const auto& members : grouped) {
        if (members.size() < 2)
            continue;
        const auto& first = requests[members[0]];
        DuplicateGroup group {.endpoint = format_duplicate_key(split_request_url(first.data))};
        for (std::size_t position = 0; position < members.size(); ++position) {
            const auto& request = requests[members[position]];
            DuplicateMember member {.id = request.id, .name = request.name, .location = request.location};
            if (position > 0) {
                member.differs = request_fields_differ(first.data, first.examples, request.data, request.examples);
                for (std::size_t earlier = 0; earlier < position; ++earlier) {
                    const auto& candidate = requests[members[earlier]];
                    bool same = earlier == 0
                        ? member.differs.empty()
                        : request_fields_differ(candidate.data, candidate.examples, request.data, request.examples)
                              .empty();
                    if (same) {
                        member.copy_of = candidate.id;
                        break;
                    }
                }
            }
            group.members.push_back(std::move(member));
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

Json duplicate_groups_json(const std::vector<DuplicateGroup>& groups)
{
    Json out = Json::array();
    for (const auto& group : groups) {
        Json members = Json::array();
        for (const auto& member : group.members) {
            Json differs = Json::array();
            for (auto name : member.differs)
                differs.push_back(std::string(name));
            Json entry = Json::object();
            entry["id"] = member.id;
            entry["name"] = member.name;
            entry["location"] = member.location;
            entry["differs"] = std::move(differs);
            entry["copyOf"] = member.copy_of ? Json(*member.copy_of) : Json();
            members.push_back(std::move(entry));
        }
        Json entry = Json::object();
        entry["endpoint"] = group.endpoint;
        entry["members"] = std::move(members);
        out.push_back(std::move(entry));
    }
    return out;
}

Result<std::vector<SimilarRequest>> find_similar_requests(Connection& connection, std::string_view collection_id,
    const documents::RequestData& data, const std::optional<std::string>& except_id)
{
    std::vector<SimilarRequest> similar;
    if (trim_unicode_space(data.url).empty())
        return similar;
    auto key = duplicate_key(data);
    static const std::vector<Json> no_examples;
    for (const auto& request : TRY(load_collection_requests(connection, collection_id))) {
        if ((except_id && request.id == *except_id) || trim_unicode_space(request.data.url).empty())
            continue;
        if (duplicate_key(request.data) != key)
            continue;
        // Examples never make a request different here, so the new request's are not needed.
        auto differs = request_fields_differ(request.data, request.examples, data, no_examples);
        bool identical = differs.empty() || (differs.size() == 1 && differs[0] == "examples");
        similar.push_back({request.id, request.name, request.location, identical});
    }
    return similar;
}

Json similar_requests_json(const std::vector<SimilarRequest>& requests)
{
    Json out = Json::array();
    for (const auto& request : requests) {
        Json entry = Json::object();
        entry["id"] = request.id;
        entry["name"] = request.name;
        entry["location"] = request.location;
        entry["identical"] = request.identical;
        out.push_back(std::move(entry));
    }
    return out;
}

} // namespace lk::db
