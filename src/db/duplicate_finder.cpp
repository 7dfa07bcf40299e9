/*
 * Groups a collection's stored requests by duplicate key, and finds the stored requests that share
 * a key with one given request. Both searches load the whole collection, leave out blank urls and
 * compare keys as plain text, so the key alone decides what belongs together. Inside a match,
 * `request_fields_differ` then tells which parts are unlike. The writers turn the results into
 * JSON through the field tables and codecs at the end.
 */
#include "db/duplicate_finder.h"

#include <array>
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
    // Maps a key to its index in `grouped`. An index stays valid when `grouped` grows and moves
    // its elements, which a pointer would not.
    std::unordered_map<std::string, std::size_t> group_of_key;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        if (trim_unicode_space(requests[i].data.url).empty())
            continue;
        // A new key is stored with the index that the `emplace_back` below is about to fill, so
        // the two steps must stay together. For keys A, B, A the map holds A at 0 and B at 1, and
        // `grouped` ends as {0, 2} and {1}.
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
        // The key ignores the case of path segments, so members may spell them differently. With
        // `/Users/42` first and `/users/7` second, the group shows `/Users/{}`.
        DuplicateGroup group {.endpoint = format_duplicate_key(split_request_url(first.data))};
        for (std::size_t position = 0; position < members.size(); ++position) {
            const auto& request = requests[members[position]];
            DuplicateMember member {.id = request.id, .name = request.name, .location = request.location};
            if (position > 0) {
                auto differs = request_fields_differ(first.data, first.examples, request.data, request.examples);
                member.differs.assign(differs.begin(), differs.end());
                // Looks for the earliest equal member, which need not be the first. If B and C are
                // equal but unlike A, C lists its differences from A and still names B in
                // `copy_of`. The comparison with the first member is already in `differs`, so
                // position 0 reuses it.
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

std::string write_duplicate_groups(const std::vector<DuplicateGroup>& groups) { return write_json_text(groups); }

Result<std::vector<SimilarRequest>> find_similar_requests(Connection& connection, std::string_view collection_id,
    const documents::RequestData& data, const std::optional<std::string>& except_id)
{
    std::vector<SimilarRequest> similar;
    if (trim_unicode_space(data.url).empty())
        return similar;
    // Computed once, before the loop, since it is the same for each stored request.
    auto key = duplicate_key(data);
    static const std::vector<Json> no_examples;
    for (const auto& request : TRY(load_collection_requests(connection, collection_id))) {
        if ((except_id && request.id == *except_id) || trim_unicode_space(request.data.url).empty())
            continue;
        if (duplicate_key(request.data) != key)
            continue;
        // Examples never make a request different here, so the new request's are not needed.
        auto differs = request_fields_differ(request.data, request.examples, data, no_examples);
        // A stored request with examples can differ from the empty list passed above, so a lone
        // "examples" entry still counts as identical. Any second entry makes it false.
        bool identical = differs.empty() || (differs.size() == 1 && differs[0] == "examples");
        similar.push_back({request.id, request.name, request.location, identical});
    }
    return similar;
}

std::string write_similar_requests(const std::vector<SimilarRequest>& requests) { return write_json_text(requests); }

namespace {

// `copyOf` is the one field not marked Required, because `copy_of` stays unset for a group's first
// member and for a member equal to no earlier one.
constexpr std::array duplicate_member_fields {
    json_field<&DuplicateMember::id>("id", JsonPresence::Required),
    json_field<&DuplicateMember::name>("name", JsonPresence::Required),
    json_field<&DuplicateMember::location>("location", JsonPresence::Required),
    json_field<&DuplicateMember::differs>("differs", JsonPresence::Required),
    json_field<&DuplicateMember::copy_of>("copyOf"),
};

constexpr std::array duplicate_group_fields {
    json_field<&DuplicateGroup::endpoint>("endpoint", JsonPresence::Required),
    json_field<&DuplicateGroup::members>("members", JsonPresence::Required),
};

constexpr std::array similar_request_fields {
    json_field<&SimilarRequest::id>("id", JsonPresence::Required),
    json_field<&SimilarRequest::name>("name", JsonPresence::Required),
    json_field<&SimilarRequest::location>("location", JsonPresence::Required),
    json_field<&SimilarRequest::identical>("identical", JsonPresence::Required),
};

} // namespace

} // namespace lk::db

namespace lk {
// The field tables sit in an unnamed namespace, so these codecs have to be defined in the same
// source file.
LK_JSON_RECORD_CODEC(db::DuplicateMember, "struct DuplicateMember", db::duplicate_member_fields)
LK_JSON_RECORD_CODEC(db::DuplicateGroup, "struct DuplicateGroup", db::duplicate_group_fields)
LK_JSON_RECORD_CODEC(db::SimilarRequest, "struct SimilarRequest", db::similar_request_fields)
} // namespace lk
