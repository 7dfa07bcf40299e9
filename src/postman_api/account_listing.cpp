/*
 * Lists what a Postman account holds: its user and its workspaces, with their collections,
 * environments and number of global variables. The calls run one after another, with the callback
 * of one answer starting the next call, and the object carrying the state is kept alive by the
 * callback that waits. The outcome, a listing or an error message, goes to the caller's `done`
 * callback. Items are marked as imported by comparing their ids with sets that are loaded from the
 * database beforehand. The tables at the end give the result types their JSON form.
 */
#include "postman_api/account_listing.h"

#include <algorithm>
#include <array>
#include <memory>

#include "db/key_text.h"
#include "db/postman_raw_store.h"
#include "support/utf8.h"

namespace lk::postman_api {

namespace {

// Null for a value that is not an object as well as for an absent key, so an answer of unexpected
// shape needs no check before the lookup. The pointer leads into `value` and must not outlive it.
const Json* member(const Json& value, const char* key)
{
    if (!value.is_object())
        return nullptr;
    auto found = value.find(key);
    return found == value.end() ? nullptr : &*found;
}

// A member that is a text with something besides white space, trimmed.
std::optional<std::string> filled_text(const Json& value, const char* key)
{
    const Json* found = member(value, key);
    if (!found || !found->is_string())
        return std::nullopt;
    std::string_view trimmed = trim_unicode_space(found->get_ref<const std::string&>());
    if (trimmed.empty())
        return std::nullopt;
    return std::string(trimmed);
}

// `uid` falls back to `id`, and `name` to `uid`; an element with neither id is dropped. Whether it
// is imported is judged by `id`: one with `id` `a1` and `uid` `7-a1` is listed as `7-a1` and
// counts as imported when `a1` is stored. With a `uid` alone it does not count as imported.
std::optional<ListedItem> listed_item(const Json& element, const std::set<std::string>& stored)
{
    auto id = filled_text(element, "id");
    auto uid = filled_text(element, "uid");
    if (!uid)
        uid = id;
    if (!element.is_object() || !uid)
        return std::nullopt;
    bool imported = id && stored.contains(*id);
    auto name = filled_text(element, "name");
    return ListedItem {*uid, name ? *name : *uid, imported};
}

// The listing's calls in order: "/me", "/workspaces", then two for each workspace.
class Listing : public std::enable_shared_from_this<Listing> {
public:
    // `road` is copied into a member, because calls are still made after the caller's reference
    // may be gone.
    Listing(PostmanClient client, StoredPostmanIds stored, const CallRoad& road, ListingDone done)
        : m_client(std::move(client)), m_stored(std::move(stored)), m_road(road), m_done(std::move(done))
    {
    }

    void start()
    {
        get("/me", [](Listing& self, Json me) {
            // The steps are lambdas without captures, since `Step` is a plain function pointer;
            // what one step leaves for the next is stored in the members.
            self.m_user = account_user(me);
            self.get("/workspaces", [](Listing& self, Json list) {
                // A missing or malformed list leaves `m_elements` empty, and the listing then ends
                // with no workspaces.
                if (const Json* workspaces = member(list, "workspaces"); workspaces && workspaces->is_array())
                    self.m_elements = *workspaces;
                self.next_workspace();
            });
        });
    }

private:
    using Step = void (*)(Listing&, Json);
    using ItemFailure = void (*)(Listing&);

    // A call whose failure ends the listing unless it reaches only the item.
    void get(const std::string& path, Step step, ItemFailure on_item_failure = nullptr)
    {
        // Holds the object until the answer arrives. `shared_from_this` needs an existing
        // `shared_ptr` owner and throws without one, so a `Listing` cannot live on the stack.
        auto self = shared_from_this();
        postman_get_json(m_client, path, m_road, [self, step, on_item_failure](JsonResult answer) {
            if (answer.ok()) {
                step(*self, answer.release_value());
            } else if (answer.error().reach == Reach::ItemOnly && on_item_failure) {
                on_item_failure(*self);
            } else {
                // Also reached by an error that touches just the item when the call has no handler
                // for it, as with `/me` and `/workspaces`. No further call is started, which ends
                // the listing.
                self->m_done(answer.error().message);
            }
        });
    }

    // Moves `m_next` to the next element with a usable id and leaves it there, because
    // `add_workspace` reads the same element once the answers are in. Elements without such an id
    // are passed over without a call.
    void next_workspace()
    {
        while (m_next < m_elements.size()) {
            const Json& element = m_elements[m_next];
            const Json* id = member(element, "id");
            // The id becomes part of the call's path below, so it has to pass the id check first.
            // The string test comes before it because `get_ref` throws on a value of another type.
            if (id && id->is_string() && is_postman_id(id->get_ref<const std::string&>()))
                break;
            ++m_next;
        }
        // The results are moved out of the object here, so nothing may continue with it
        // afterwards.
        if (m_next == m_elements.size()) {
            m_done(AccountListing {std::move(m_user), std::move(m_workspaces)});
            return;
        }
        m_id = m_elements[m_next]["id"].get<std::string>();
        get(
            api_path({"workspaces", m_id}),
            [](Listing& self, Json answer) {
                // Cleared first, so that an answer without `workspace` does not leave the previous
                // workspace's detail in place.
                self.m_detail = Json();
                if (const Json* detail = member(answer, "workspace"))
                    self.m_detail = *detail;
                // If this call fails for the workspace alone, the workspace is still listed, with
                // 0 globals; a failure of the detail call before it drops the workspace instead.
                self.get(
                    api_path({"workspaces", self.m_id, "global-variables"}),
                    [](Listing& self, Json globals) {
                        const Json* values = member(globals, "values");
                        self.add_workspace(values && values->is_array() ? values->size() : 0);
                    },
                    [](Listing& self) { self.add_workspace(0); });
            },
            [](Listing& self) { self.skip_workspace(); });
    }

    // Has to build the entry before the index moves on, since `m_elements[m_next]` supplies what
    // the detail lacks.
    void add_workspace(std::size_t globals)
    {
        const Json* detail = m_detail.is_null() ? nullptr : &m_detail;
        m_workspaces.push_back(workspace_entry(m_id, m_elements[m_next], detail, globals, m_stored));
        skip_workspace();
    }

    // Also the last step of a successful add: it moves the index on and starts the calls for the
    // next workspace.
    void skip_workspace()
    {
        ++m_next;
        next_workspace();
    }

    PostmanClient m_client;
    StoredPostmanIds m_stored;
    CallRoad m_road;
    ListingDone m_done;

    std::string m_user;
    Json m_elements = Json::array();
    std::size_t m_next = 0;
    std::string m_id;
    // Null when the answer held no `workspace`; the entry then rests on the list element alone.
    Json m_detail;
    std::vector<ListedWorkspace> m_workspaces;
};

} // namespace

// A failed load returns its error at once through `TRY`. The sets fold ids that occur more than
// once into one.
Result<StoredPostmanIds> stored_postman_ids(db::Connection& connection)
{
    StoredPostmanIds ids;
    for (auto& id : TRY(db::load_collection_postman_ids(connection)))
        ids.collections.insert(std::move(id));
    for (auto& id : TRY(db::load_environment_postman_ids(connection)))
        ids.environments.insert(std::move(id));
    return ids;
}

// The first key with a filled text wins and is returned untrimmed: a blank `fullName` with the
// `username` `sam7` gives `sam7`. With none filled the result is empty text, not an error.
std::string account_user(const Json& me)
{
    const Json* user = member(me, "user");
    if (!user)
        return {};
    for (const char* key : {"fullName", "username", "email"}) {
        const Json* value = member(*user, key);
        if (value && value->is_string() && !trim_unicode_space(value->get_ref<const std::string&>()).empty())
            return value->get<std::string>();
    }
    return {};
}

std::vector<ListedItem> listed_items(const Json* items, const std::set<std::string>& stored)
{
    std::vector<std::pair<std::string, ListedItem>> keyed;
    if (items && items->is_array()) {
        for (const auto& element : *items) {
            // The lower-case key is a text of its own, finished before the pair takes over the
            // item, so `item->name` can still be read in the same call.
            if (auto item = listed_item(element, stored))
                keyed.emplace_back(db::full_lower_case_text(item->name), std::move(*item));
        }
    }
    // Compares the keys alone and is stable, so names that differ just in case keep the order of
    // the answer: `beta`, `Alpha`, `alpha` become `Alpha`, `alpha`, `beta`.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ListedItem> list;
    list.reserve(keyed.size());
    for (auto& entry : keyed)
        list.push_back(std::move(entry.second));
    return list;
}

// Name and kind prefer opposite sources: the name comes from the detail first, the kind from the
// list element first. Without a name the id is shown; without a type the kind stays empty.
ListedWorkspace workspace_entry(
    const std::string& id, const Json& element, const Json* detail, std::size_t globals, const StoredPostmanIds& stored)
{
    // Used when there is no detail: lookups in a null value find nothing, so both item lists come
    // out empty.
    const Json none;
    const Json& details = detail ? *detail : none;
    auto name = filled_text(details, "name");
    if (!name)
        name = filled_text(element, "name");
    std::string kind;
    if (auto listed = filled_text(element, "type")) {
        kind = *listed;
    } else if (const Json* type = member(details, "type"); type && type->is_string()) {
        kind = trim_unicode_space(type->get_ref<const std::string&>());
    }
    return ListedWorkspace {id, name ? *name : id, std::move(kind),
        listed_items(member(details, "collections"), stored.collections),
        listed_items(member(details, "environments"), stored.environments), globals};
}

// The pointer made here is gone once `start` returns; from then on the waiting callback owns the
// object.
void list_account(PostmanClient client, StoredPostmanIds stored, const CallRoad& road, ListingDone done)
{
    std::make_shared<Listing>(std::move(client), std::move(stored), road, std::move(done))->start();
}

} // namespace lk::postman_api

namespace lk {

using namespace postman_api;

namespace {

// The quoted texts are the keys in the JSON, so changing one changes the format for its readers
// even when the C++ member keeps its name.
constexpr std::array listed_item_fields {
    json_field<&ListedItem::uid>("uid", JsonPresence::Required),
    json_field<&ListedItem::name>("name", JsonPresence::Required),
    json_field<&ListedItem::imported>("imported", JsonPresence::Required),
};

constexpr std::array listed_workspace_fields {
    json_field<&ListedWorkspace::id>("id", JsonPresence::Required),
    json_field<&ListedWorkspace::name>("name", JsonPresence::Required),
    json_field<&ListedWorkspace::kind>("kind", JsonPresence::Required),
    json_field<&ListedWorkspace::collections>("collections", JsonPresence::Required),
    json_field<&ListedWorkspace::environments>("environments", JsonPresence::Required),
    json_field<&ListedWorkspace::globals>("globals", JsonPresence::Required),
};

constexpr std::array account_listing_fields {
    json_field<&AccountListing::user>("user", JsonPresence::Required),
    json_field<&AccountListing::workspaces>("workspaces", JsonPresence::Required),
};

} // namespace

LK_JSON_RECORD_CODEC(ListedItem, "struct ListedItem", listed_item_fields)
LK_JSON_RECORD_CODEC(ListedWorkspace, "struct ListedWorkspace", listed_workspace_fields)
LK_JSON_RECORD_CODEC(AccountListing, "struct AccountListing", account_listing_fields)

} // namespace lk
