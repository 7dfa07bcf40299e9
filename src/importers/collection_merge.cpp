/*
 * Merges an incoming Postman collection into one that is already stored. find_merge_target chooses
 * the stored collection, plan_merge describes the differences without writing, and apply_merge
 * carries out the user's decision. The last two each rebuild the incoming list and its pairing
 * with stored requests, and a decision finds its request by the key made there, so the document,
 * the language and the stored tree have to be the same for both. Stored requests without an
 * incoming partner are reported and left in place. Conversions run on scratch Importers, which
 * keeps whatever they record away from the caller's.
 */
#include "importers/collection_merge.h"

#include <map>
#include <unordered_set>

#include "db/collection_tree.h"
#include "db/duplicate_key.h"
#include "db/import_rows.h"
#include "db/item_store.h"
#include "db/postman_raw_store.h"
#include "db/request_compare.h"
#include "documents/request_data.h"
#include "importers/collection_writer.h"
#include "importers/import_messages.h"
#include "importers/postman_items.h"
#include "postman/json_texts.h"
#include "support/utf8.h"

namespace lk::importers {

using documents::RequestData;

namespace {

// One request of the incoming document with where it sits.
struct IncomingRequest {
    // Identifies the request in the plan and in MergeDecision::choices.
    std::string key;
    std::vector<std::string> path; // folder names from the top
    std::string name;
    RequestData data;
    // The unconverted element, stored beside the row as the base that a later merge compares with.
    Json raw;
};

// Walks the tree depth first. `path` is one shared stack that is back to its former state when the
// call returns, and `seen` is shared by the whole walk so that numbering goes on across folders of
// the same name.
void flatten(Importer& scratch, const Json& items, std::vector<std::string>& path, std::vector<IncomingRequest>& out,
    std::map<std::string, int>& seen)
{
    if (!items.is_array())
        return;
    for (const auto& element : items) {
        if (!element.is_object())
            continue;
        // An "item" array marks a folder, even if it is empty or the element has a "request" as
        // well.
        const Json* children = json_member(element, "item");
        bool is_folder = children && children->is_array();
        // A missing name gets a placeholder in the import's language. The placeholder takes part
        // in keys and in pairing, so another language would give other matches.
        auto name = postman::json_text_trimmed(json_member(element, "name"))
                        .value_or(pick_message(
                            scratch.language, is_folder ? texts::untitled_folder : texts::untitled_request));
        if (is_folder) {
            path.push_back(name);
            flatten(scratch, *children, path, out, seen);
            path.pop_back();
            continue;
        }
        if (!json_member(element, "request"))
            continue;
        Place place = path;
        place.push_back(name);
        ItemCounts counts;
        auto data = postman_item_to_request(scratch, element, place, counts);
        auto base = join_place(place);
        // The counter keeps keys unique: two requests named "Get" in the same folder end in "#0"
        // and "#1", in document order. Changing the order of the walk would move a user's choices
        // to other requests.
        auto key = "request:" + base + "#" + std::to_string(seen[base]++);
        out.push_back({std::move(key), path, std::move(name), std::move(data), element});
    }
}

// A document without "item" gives an empty list, not an error.
std::vector<IncomingRequest> incoming_requests(Lang lang, const Json& document)
{
    Importer scratch;
    scratch.language = lang;
    std::vector<IncomingRequest> out;
    std::vector<std::string> path;
    std::map<std::string, int> seen;
    if (const Json* items = json_member(document, "item"))
        flatten(scratch, *items, path, out, seen);
    return out;
}

// Requests with a blank URL are left out so that unfinished ones do not make two collections look
// alike. Being a set, it counts equal requests once.
std::unordered_set<std::string> request_keys(const std::vector<const RequestData*>& requests)
{
    std::unordered_set<std::string> keys;
    for (const RequestData* data : requests)
        if (!trim_unicode_space(data->url).empty())
            keys.insert(db::duplicate_key(*data));
    return keys;
}

// Pairs each incoming request with the stored one at the same place and name.
struct Pairing {
    std::vector<std::optional<std::size_t>> stored_of; // by incoming index
    std::vector<bool> stored_used;
};

// Path and name must match exactly, and the first free stored request wins. Two requests of the
// same name pair up in order; a third incoming one finds no partner and counts as new.
Pairing pair_requests(const std::vector<IncomingRequest>& incoming, const db::CollectionTree& tree)
{
    Pairing out {std::vector<std::optional<std::size_t>>(incoming.size()), std::vector<bool>(tree.requests.size())};
    for (std::size_t i = 0; i < incoming.size(); ++i)
        for (std::size_t j = 0; j < tree.requests.size(); ++j)
            if (!out.stored_used[j] && tree.requests[j].path == incoming[i].path &&
                tree.requests[j].name == incoming[i].name) {
                out.stored_of[i] = j;
                out.stored_used[j] = true;
                break;
            }
    return out;
}

// A three-way comparison whose base is the raw element saved with the stored request. With the URL
// "/a" in the base and in the stored request and "/b" in the incoming one, the reason is "theirs";
// if the stored one has become "/c", it is "both".
std::string reason_of(Importer& importer, const db::TreeRequest& stored, const RequestData& incoming)
{
    // Without a saved base nobody can tell which side changed, so this is a reason of its own.
    if (!stored.raw)
        return "nobase";
    Importer scratch;
    scratch.language = importer.language;
    ItemCounts counts;
    auto base = postman_item_to_request(scratch, *stored.raw, {}, counts);
    bool theirs = !db::request_fields_differ(base, {}, incoming, {}).empty();
    bool yours = !db::request_fields_differ(base, {}, stored.data, {}).empty();
    if (theirs && yours)
        return "both";
    return yours ? "yours" : "theirs";
}

// A change on one side alone is resolved in favour of that side. For "both" and "nobase" the two
// versions are kept, so neither is lost by default.
std::string suggestion_for(std::string_view reason)
{
    if (reason == "theirs")
        return "new";
    if (reason == "yours")
        return "old";
    return "both";
}

// Variables are not part of this test; they are matched and merged one by one elsewhere.
bool settings_differ(const documents::CollectionData& a, const documents::CollectionData& b)
{
    return a.description != b.description || !db::auth_equal(a.auth, b.auth) || !(a.scripts == b.scripts);
}

} // namespace

// The Postman id decides at once when it matches. Otherwise a collection needs the same name key
// and enough requests in common. An empty optional means that there is nothing to merge into.
Result<std::optional<CollectionTarget>> find_merge_target(
    Importer& importer, const Json& document, const std::string& name, const std::optional<std::string>& postman_id)
{
    auto& connection = *importer.connection;
    // Collections made during this same import are passed over, here and below, so two collections
    // of one import do not merge into each other.
    if (postman_id)
        for (const auto& [id, stored_name] : TRY(db::collections_with_postman_id(connection, *postman_id)))
            if (!importer.created_collections.contains(id))
                return std::optional<CollectionTarget>(CollectionTarget {id, stored_name, true});
    auto key = name_key(name);
    std::vector<db::IdName> kept;
    for (auto& row : TRY(db::collections_by_update(connection)))
        if (name_key(row.second) == key && !importer.created_collections.contains(row.first))
            kept.push_back(std::move(row));
    if (kept.empty())
        return std::optional<CollectionTarget>();
    // Converting the whole document waits until a collection with a matching name exists.
    auto incoming = incoming_requests(importer.language, document);
    std::vector<const RequestData*> incoming_data;
    for (const auto& request : incoming)
        incoming_data.push_back(&request.data);
    auto incoming_keys = request_keys(incoming_data);
    // Without a usable URL there is no evidence of a match, and the test below would read 0 >= 0
    // and accept the first candidate.
    if (incoming_keys.empty())
        return std::optional<CollectionTarget>();
    // Takes the first candidate that passes, in the order collections_by_update returned them, not
    // the one with the most in common.
    for (const auto& [id, stored_name] : kept) {
        auto tree = TRY(db::load_items_with_raw(connection, id));
        std::vector<const RequestData*> stored_data;
        for (const auto& request : tree.requests)
            stored_data.push_back(&request.data);
        auto stored_keys = request_keys(stored_data);
        // Going through the smaller set and looking up in the larger saves work; the count is the
        // same either way.
        const auto& smaller = stored_keys.size() < incoming_keys.size() ? stored_keys : incoming_keys;
        // `smaller` refers to one of the two sets directly, so comparing addresses tells which one
        // is left.
        const auto& larger = &smaller == &stored_keys ? incoming_keys : stored_keys;
        std::size_t common = 0;
        for (const auto& k : smaller)
            common += larger.contains(k) ? 1 : 0;
        // At least half of the incoming keys must be stored already, however many more the stored
        // collection has. With 5 incoming keys 3 are needed, since 2 is below 2.5.
        if (static_cast<double>(common) >= 0.5 * static_cast<double>(incoming_keys.size()))
            return std::optional<CollectionTarget>(CollectionTarget {id, stored_name, false});
    }
    return std::optional<CollectionTarget>();
}

// Only reads from the database. Requests that are equal on both sides go to plan.same and need no
// decision; changed and new ones become items with a suggested choice.
Result<MergePlan> plan_merge(Importer& importer, std::string key, const std::string& source, const Json& document,
    const CollectionTarget& target, bool same_id)
{
    auto tree = TRY(db::load_items_with_raw(*importer.connection, target.id));
    auto incoming = incoming_requests(importer.language, document);
    auto pairing = pair_requests(incoming, tree);

    MergePlan plan;
    plan.key = std::move(key);
    plan.kind = "collection";
    // The temporary Json made for a document without "info" lives until the end of this statement,
    // so the pointer into it is still valid when the name is read. The target's name is the
    // fallback.
    plan.name = postman::json_text_trimmed(
        json_member(json_member(document, "info") ? *json_member(document, "info") : Json(), "name"))
                    .value_or(target.name);
    plan.source = source;
    plan.target = {target.id, target.name, ""};
    plan.same_id = same_id;

    Importer scratch;
    scratch.language = importer.language;
    auto incoming_data = postman_collection_data(scratch, document, {});
    // No base is kept for the settings, so the side that changed is unknown and the stored ones
    // are suggested. apply_merge looks the answer up under the same key, "collection".
    if (settings_differ(tree.collection.data, incoming_data)) {
        MergeItem item {.key = "collection",
            .kind = "collection",
            .name = target.name,
            .status = "changed",
            .differs = {"settings"},
            .reason = "nobase",
            .suggested = "old"};
        plan.items.push_back(std::move(item));
    }
    for (std::size_t i = 0; i < incoming.size(); ++i) {
        const auto& request = incoming[i];
        Place place = request.path;
        place.push_back(request.name);
        MergeItem item {.key = request.key, .kind = "request", .name = request.name, .location = request.path};
        if (auto j = pairing.stored_of[i]) {
            const auto& stored = tree.requests[*j];
            auto differs = db::request_fields_differ(stored.data, {}, request.data, {});
            // The method is compared apart from the other fields and listed first, so a change of
            // method alone still makes an item.
            if (stored.data.method != request.data.method)
                differs.insert(differs.begin(), "method");
            if (differs.empty()) {
                plan.same.push_back(join_place(place));
                continue;
            }
            item.status = "changed";
            item.differs.assign(differs.begin(), differs.end());
            item.reason = reason_of(importer, stored, request.data);
            item.suggested = suggestion_for(item.reason);
            item.incoming = request.data;
            // The stored request's id and folders go into the plan so that the place of the
            // existing version can be shown.
            item.existing = StoredRequestPlace {stored.id, stored.path};
        } else {
            item.status = "new";
            item.reason = "nobase";
            item.suggested = "add";
            item.incoming = request.data;
            auto key_of = db::duplicate_key(request.data);
            // Looks for the same request under another name or folder, among stored ones without a
            // partner. This is a hint and nothing more: the item stays "add", the stored request
            // is not marked as used, and it still appears in only_yours.
            for (std::size_t j = 0; j < tree.requests.size(); ++j)
                if (!pairing.stored_used[j] && db::duplicate_key(tree.requests[j].data) == key_of) {
                    const auto& similar = tree.requests[j];
                    item.similar = SimilarRequest {similar.id, similar.name, similar.path};
                    break;
                }
        }
        plan.items.push_back(std::move(item));
    }
    for (std::size_t j = 0; j < tree.requests.size(); ++j)
        if (!pairing.stored_used[j]) {
            Place place = tree.requests[j].path;
            place.push_back(tree.requests[j].name);
            plan.only_yours.push_back(join_place(place));
        }
    // The stored variables come first and the incoming ones second; swapping them would turn
    // additions round.
    auto comparison = match_item_lists(tree.collection.data.variables, incoming_data.variables);
    plan.variables = std::move(comparison.changed);
    plan.added_variables = std::move(comparison.added);
    return plan;
}

namespace {

// Finds or makes the folder chain of a path in the stored collection.
class FolderChains {
public:
    FolderChains(db::Connection& connection, const db::CollectionTree& tree)
        : m_connection(connection), m_collection(tree.collection.id)
    {
        // If two stored folders share a path, emplace keeps the first, so new requests for that
        // path all go into it.
        for (const auto& folder : tree.folders)
            m_ids.emplace(folder.path, folder.id);
    }

    // Looks up each prefix of the path in turn. For A/B with only A stored, A is found and B is
    // inserted with A as its parent. An empty path gives no parent, which is the top level of the
    // collection.
    Result<std::optional<std::string>> parent_of(const std::vector<std::string>& path)
    {
        std::optional<std::string> parent;
        std::vector<std::string> prefix;
        for (const auto& name : path) {
            prefix.push_back(name);
            auto found = m_ids.find(prefix);
            if (found == m_ids.end()) {
                db::NewItem row {m_collection, parent, "folder", name, std::nullopt, std::nullopt, std::nullopt,
                    documents::write_folder_data(documents::FolderData {}), std::nullopt};
                auto id = TRY(db::insert_item(m_connection, row));
                // Remembered at once, so the next request for this path uses the new folder and
                // does not make another.
                found = m_ids.emplace(prefix, id).first;
            }
            parent = found->second;
        }
        return parent;
    }

private:
    db::Connection& m_connection;
    std::string m_collection;
    std::map<std::vector<std::string>, std::string> m_ids;
};

// The raw element is saved with the row and gives this request a base for the next merge.
Result<std::string> insert_request(db::Connection& connection, const std::string& collection_id,
    const std::optional<std::string>& parent, const std::string& name, const RequestData& data, const Json& raw)
{
    db::NewItem row {collection_id, parent, "request", name, std::nullopt, data.method, data.url,
        documents::write_request_data(data), write_json(raw)};
    return db::insert_item(connection, row);
}

// A key the decision does not mention gets the fallback, so a partial or empty decision is valid.
std::string choice_of(const MergeDecision& decision, const std::string& key, std::string fallback)
{
    auto found = decision.choices.find(key);
    return found == decision.choices.end() ? fallback : found->second;
}

} // namespace

// Reads the stored tree afresh and writes row by row, leaving at the first error. No transaction
// is opened here, so a caller that wants all or nothing has to hold one around the call.
VoidResult apply_merge(Importer& importer, const std::string& source, const Json& document,
    const CollectionTarget& target, const MergeDecision& decision, std::string schema)
{
    auto& connection = *importer.connection;
    auto tree = TRY(db::load_items_with_raw(connection, target.id));
    auto incoming = incoming_requests(importer.language, document);
    auto pairing = pair_requests(incoming, tree);
    auto suffix = importer.copy_suffix.value_or(pick_message(importer.language, texts::copy_suffix));
    FolderChains chains(connection, tree);
    MergeCounts counts;
    std::uint64_t requests_written = 0;

    for (std::size_t i = 0; i < incoming.size(); ++i) {
        const auto& request = incoming[i];
        auto j = pairing.stored_of[i];
        // A request without a partner is added unless the decision says "skip". Its folders are
        // made at this point, so skipped requests leave no empty folders behind.
        if (!j) {
            if (choice_of(decision, request.key, "add") == "skip") {
                ++counts.kept;
                continue;
            }
            auto parent = TRY(chains.parent_of(request.path));
            TRY(insert_request(connection, target.id, parent, request.name, request.data, request.raw));
            ++counts.added;
            ++requests_written;
            continue;
        }
        const auto& stored = tree.requests[*j];
        // The same test as in plan_merge, so requests listed there as equal are not written here.
        bool differs = !db::request_fields_differ(stored.data, {}, request.data, {}).empty() ||
            stored.data.method != request.data.method;
        if (!differs) {
            ++counts.same;
            continue;
        }
        // The fallback is computed just as the plan's suggestion was, so leaving a request
        // undecided has the same effect as accepting the suggestion.
        auto choice = choice_of(decision, request.key, suggestion_for(reason_of(importer, stored, request.data)));
        if (choice == "new") {
            auto data = request.data;
            // The stored id and name are kept, so the request is updated in place.
            TRY(db::update_request_row(connection, stored.id, stored.name, data));
            // The raw element has to change together with the row. With the old one left as the
            // base, the next merge would take this update for a change made by the user.
            TRY(db::set_postman_raw(connection, db::RawTable::Items, stored.id, write_json(request.raw)));
            ++counts.updated;
        } else if (choice == "both" || choice == "separate") {
            // Both choices leave the stored request alone and put the incoming one in the same
            // folder. "both" marks the copy with the suffix, while "separate" gives it the same
            // name.
            auto name = choice == "both" ? request.name + suffix : request.name;
            TRY(insert_request(connection, target.id, stored.parent_id, name, request.data, request.raw));
            ++counts.added;
            ++requests_written;
        } else {
            // "old" ends here, and so does a choice that is not recognised: the stored request is
            // kept.
            ++counts.kept;
        }
    }
    for (bool used : pairing.stored_used)
        counts.only_yours += used ? 0 : 1;

    Importer scratch;
    scratch.language = importer.language;
    auto incoming_data = postman_collection_data(scratch, document, {});
    // Starts from the stored data, so whatever is not replaced below is written back as it was.
    auto data = tree.collection.data;
    if (choice_of(decision, "collection", "old") == "new") {
        data.description = incoming_data.description;
        data.auth = incoming_data.auth;
        data.scripts = incoming_data.scripts;
    }
    // Variables follow their own decisions, even when the collection's settings stay as stored.
    auto variables = merge_variables(data.variables, incoming_data.variables, decision.variables);
    data.variables = std::move(variables.variables);
    TRY(db::update_collection(connection, target.id, tree.collection.name, data));
    // requests_written counts inserted rows; requests updated in place appear in counts.updated
    // alone.
    importer.report.collections.push_back({target.id, tree.collection.name, std::move(schema), 0, requests_written,
        data.variables.size(), source, false, counts});
    return {};
}

} // namespace lk::importers
