/*
 * Converts a whole OpenAPI or Swagger document into one collection plus notes on what was not
 * carried over. Tags become folders first, then the paths are walked: each operation gets a base
 * address, an item in its folder and, if it documents responses, a record of their schemas. The
 * context gathers notes and variable names along the way, and the walk gathers folders, records
 * and a count of unusable servers. The collection is put together last, because its variables and
 * summary notes depend on all that came before.
 */
#include "importers/openapi/openapi_to_postman.h"

#include <optional>
#include <unordered_map>

#include "importers/openapi/json_access.h"
#include "importers/openapi/operation_item.h"
#include "importers/openapi/security_auth.h"
#include "importers/openapi/swagger_upgrade.h"
#include "support/ascii_text.h"

namespace lk::openapi {

namespace {

constexpr const char* collection_schema = "https://schema.getpostman.com/json/collection/v2.1.0/collection.json";
// This order decides the order of requests within a path, whatever order the document lists them
// in. Other members of a path item, such as "parameters", are not taken for operations.
constexpr const char* operation_methods[] = {"get", "put", "post", "delete", "options", "head", "patch", "trace"};

struct TagFolder {
    std::string name;
    std::string description;
    Json items = Json::array();
};

// The folders in order, found by name; a name declared twice keeps its first folder.
class TagFolders {
public:
    void declare(std::string name, std::string description)
    {
        // The index must be stored before the name is moved away. A second declaration still adds
        // a folder, but the map keeps pointing at the first, so the second stays empty and
        // collection_items drops it.
        m_first.try_emplace(name, m_folders.size());
        m_folders.push_back({std::move(name), std::move(description)});
    }

    void place(const std::string& tag, Json item)
    {
        // The current size is the position a new folder will get. Tags used without being declared
        // thus follow the declared ones, in order of first use.
        auto [found, inserted] = m_first.try_emplace(tag, m_folders.size());
        if (inserted)
            m_folders.push_back({tag, ""});
        m_folders[found->second].items.push_back(std::move(item));
    }

    std::vector<TagFolder>& folders() { return m_folders; }

private:
    std::vector<TagFolder> m_folders;
    std::unordered_map<std::string, std::size_t> m_first;
};

std::string collection_name(const Json& document, std::string_view fallback)
{
    const Json* info = object_member(document, "info");
    // A title of white space alone counts as missing, so the fallback name is used for it too.
    if (const std::string* title = info ? text_member(*info, "title") : nullptr)
        if (std::string name = trimmed(*title); !name.empty())
            return name;
    return std::string(fallback);
}

void replace_all(std::string& text, std::string_view from, std::string_view to)
{
    // An empty search text would match at every position and the loop would not end.
    if (from.empty())
        return;
    // The search goes on after the inserted text, so a replacement that contains the searched text
    // is not replaced again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The first server's address, its variables at their defaults, without a trailing "/".
std::string server_url(const Json* servers)
{
    const Json* first = servers && !servers->empty() ? &servers->front() : nullptr;
    const std::string* url_text = first ? text_member(*first, "url") : nullptr;
    std::string url = url_text ? *url_text : std::string();
    if (const Json* variables = first ? object_member(*first, "variables") : nullptr)
        for (const auto& [name, variable] : variables->get_ref<const Json::object_t&>()) {
            // With "/{v}/" and a default of "v2" the address becomes "/v2/" and then "/v2" below.
            // A numeric default is written as text, and a variable without a default is replaced
            // by nothing.
            const Json* fallback = member(variable, "default");
            replace_all(url, "{" + name + "}", fallback ? value_text(*fallback) : std::string());
        }
    // All trailing slashes go, so a server of "/" alone ends as an empty address.
    while (url.ends_with('/'))
        url.pop_back();
    return url;
}

bool is_absolute(std::string_view url) { return url.find("://") != std::string_view::npos; }

// The note does not change the result: a relative address such as "/v2", or an empty one when no
// server is given, still becomes the value of baseUrl.
std::string base_url(OpenApiContext& context)
{
    std::string url = server_url(array_member(context.document(), "servers"));
    if (!is_absolute(url))
        context.add_note({.kind = NoteKind::NoServer});
    return url;
}

// The servers a path item or operation gives of its own; an empty list gives none.
const Json* own_servers(const Json& owner)
{
    const Json* servers = array_member(owner, "servers");
    return servers && !servers->empty() ? servers : nullptr;
}

void declare_tags(const Json& document, TagFolders& folders)
{
    const Json* tags = array_member(document, "tags");
    if (!tags)
        return;
    for (const auto& tag : *tags) {
        // An entry without a text name is passed over; operations using other tags still get
        // folders when they are placed.
        const std::string* name = text_member(tag, "name");
        if (!name)
            continue;
        const std::string* description = text_member(tag, "description");
        folders.declare(*name, description ? *description : std::string());
    }
}

// Each documented response: its media types to their schemas as written.
std::optional<Json> operation_record(
    OpenApiContext& context, std::string_view path, std::string_view method, const Json& operation)
{
    const Json* responses = object_member(operation, "responses");
    if (!responses || responses->empty())
        return std::nullopt;
    Json by_status = Json::object();
    for (const auto& [status, response] : responses->get_ref<const Json::object_t&>()) {
        // The reference of the response itself is followed, but references inside its schemas are
        // copied as they stand; kept_description stores the component schemas beside the records
        // for them. A response that leads nowhere is recorded with no media types.
        const Json& resolved = resolved_or_null(context, response);
        Json media_types = Json::object();
        if (const Json* content = object_member(resolved, "content"))
            for (const auto& [media_type, media] : content->get_ref<const Json::object_t&>()) {
                // A media type without a schema is recorded with an empty object, so it still
                // appears under its status.
                const Json* schema = member(media, "schema");
                append_new_member(media_types, media_type, schema ? *schema : Json::object());
            }
        append_new_member(by_status, status, std::move(media_types));
    }
    return Json {{"method", ascii_upper(method)}, {"path", std::string(path)}, {"responses", std::move(by_status)}};
}

// What one walk over the paths gathers; collection_items and the final assembly move the folders,
// items and records out of it, so it is used up once.
struct PathWalk {
    TagFolders folders;
    Json untagged = Json::array();
    Json records = Json::array();
    std::uint64_t unapplied_servers = 0;
};

void place_item(PathWalk& walk, const Json& operation, Json item)
{
    // The first tag alone decides: tags ["a", "b"] put the request in "a" and nowhere else.
    // Without a usable first tag the item goes to the top level.
    const Json* tags = array_member(operation, "tags");
    if (tags && !tags->empty() && tags->front().is_string())
        walk.folders.place(tags->front().get_ref<const std::string&>(), std::move(item));
    else
        walk.untagged.push_back(std::move(item));
}

// The nearest servers win: the operation's, then the path's, then the document's
// ({{baseUrl}}). An address that is not absolute cannot stand alone and is noted.
std::string operation_base(PathWalk& walk, const Json* path_servers, const Json& operation)
{
    // A null here means the owner gave no servers, so the choice passes to the path's and, failing
    // those, to the document's address.
    const Json* servers = own_servers(operation);
    if (!servers)
        servers = path_servers;
    if (!servers)
        return "{{baseUrl}}";
    std::string url = server_url(servers);
    if (is_absolute(url))
        return url;
    // Counted, not noted one by one: openapi_to_postman makes a single note with the total after
    // the walk.
    ++walk.unapplied_servers;
    return "{{baseUrl}}";
}

void convert_operation(OpenApiContext& context, PathWalk& walk, const Json* path_servers, OperationSource source)
{
    std::string base = operation_base(walk, path_servers, source.operation);
    // walk_paths leaves the base out of the source, so it has to be filled in before
    // operation_to_item gets it.
    source.base = base;
    // Callbacks add no items here. The count is the number of entries under "callbacks", reported
    // with the same kind of note as webhooks.
    if (const Json* callbacks = object_member(source.operation, "callbacks"); callbacks && !callbacks->empty())
        context.add_note({.kind = NoteKind::Webhooks, .count = callbacks->size()});
    Json item = operation_to_item(context, source);
    if (auto record = operation_record(context, source.path, source.method, source.operation))
        walk.records.push_back(std::move(*record));
    place_item(walk, source.operation, std::move(item));
}

void walk_paths(OpenApiContext& context, PathWalk& walk, const Json* document_security)
{
    const Json* paths = object_member(context.document(), "paths");
    if (!paths)
        return;
    for (const auto& [path, value] : paths->get_ref<const Json::object_t&>()) {
        // A path item may itself be a reference. One that leads nowhere or to something other than
        // an object is skipped without stopping the walk.
        const Json* path_item = resolve_reference(context, value);
        if (!path_item || !path_item->is_object())
            continue;
        // Looked up once per path and shared by its operations; null when the path names no
        // servers of its own.
        const Json* path_servers = own_servers(*path_item);
        for (const char* method : operation_methods)
            if (const Json* operation = object_member(*path_item, method))
                convert_operation(
                    context, walk, path_servers, {path, method, *path_item, *operation, document_security});
    }
}

// Folders come first and untagged requests after them, at the top level. Names, descriptions and
// items are moved out, so a second call would find them emptied.
Json collection_items(PathWalk& walk)
{
    Json items = Json::array();
    for (auto& folder : walk.folders.folders()) {
        // Drops tags that no operation placed an item under, as well as the spare folder of a name
        // declared twice.
        if (folder.items.empty())
            continue;
        Json object = Json::object();
        append_new_member(object, "name", std::move(folder.name));
        if (!folder.description.empty())
            append_new_member(object, "description", std::move(folder.description));
        append_new_member(object, "item", std::move(folder.items));
        items.push_back(std::move(object));
    }
    for (auto& item : walk.untagged)
        items.push_back(std::move(item));
    return items;
}

// Has to run after the security and path conversion, since the context's names are complete by
// then. baseUrl comes first and carries the address; each recorded name gets an empty value and
// the type "secret".
Json collection_variables(const OpenApiContext& context, std::string base)
{
    Json variables = Json::array({Json {{"key", "baseUrl"}, {"value", std::move(base)}}});
    for (const auto& name : context.variable_names())
        variables.push_back(Json {{"key", name}, {"value", ""}, {"type", "secret"}});
    return variables;
}

Json info_object(const Json& document, std::string name)
{
    Json info = Json::object();
    append_new_member(info, "name", std::move(name));
    const Json* source = object_member(document, "info");
    if (const std::string* description = source ? text_member(*source, "description") : nullptr)
        if (!trimmed(*description).empty())
            append_new_member(info, "description", *description);
    append_new_member(info, "schema", collection_schema);
    return info;
}

Json kept_description(const Json& document, Json records)
{
    const std::string* version = text_member(document, "openapi");
    Json kept = Json::object();
    append_new_member(kept, "openapi", version ? *version : std::string("3.0.0"));
    // Schemas are the one part of the components that is kept; a document without any gets an
    // empty object, so the member is there in either case.
    const Json* components = object_member(document, "components");
    const Json* component_schemas = components ? member(*components, "schemas") : nullptr;
    append_new_member(kept, "components", Json {{"schemas", component_schemas ? *component_schemas : Json::object()}});
    append_new_member(kept, "operations", std::move(records));
    return kept;
}

// Budget cuts and reference loops are told once each, after the conversion's own notes.
void add_bound_notes(OpenApiContext& context)
{
    // A count of zero makes no note. Both counts grow while operations are converted, so this
    // belongs after the walk.
    if (auto cut = context.examples().cut_examples())
        context.add_note({.kind = NoteKind::ExamplesCut, .count = cut});
    if (auto loops = context.reference_loops())
        context.add_note({.kind = NoteKind::ReferenceLoops, .count = loops});
}

std::vector<OpenApiNote> without_repeats(std::vector<OpenApiNote> notes)
{
    std::vector<OpenApiNote> kept;
    // Compares neighbours and nothing further back: notes A, A, B, A become A, B, A, which keeps
    // the order in which they were made.
    for (auto& note : notes)
        if (kept.empty() || !(kept.back() == note))
            kept.push_back(std::move(note));
    return kept;
}

} // namespace

ConvertedCollection openapi_to_postman(const Json& document, std::string_view fallback_name, ExampleLimits limits)
{
    // The Swagger upgrade makes a working document of its own; an OpenAPI 3 document
    // is read where it is, never changed.
    bool swagger = document.is_object() && document.contains("swagger");
    // Either branch builds the context directly in its variable, with no copy or move. That
    // matters because it cannot be copied and, when it owns its document, holds pointers into
    // itself.
    OpenApiContext context = swagger ? OpenApiContext(swagger_to_openapi(document), limits)
                                     : OpenApiContext(document, limits);
    const Json& working = context.document();
    std::string name = collection_name(working, fallback_name);
    // Notes appear in the order of these steps: a missing server first, then those from security
    // and paths, then server overrides, webhooks and the budget's cuts.
    std::string base = base_url(context);
    PathWalk walk;
    // Declared before the walk so that folders follow the order of the document's tag list, not
    // the order in which operations use them.
    declare_tags(working, walk.folders);

    // Null when the document has no "security" member; the collection then gets no "auth", and the
    // walk passes the null on with each operation.
    const Json* document_security = member(working, "security");
    std::optional<Json> collection_auth;
    if (document_security)
        collection_auth = security_to_auth(context, *document_security);
    walk_paths(context, walk, document_security);
    if (walk.unapplied_servers > 0)
        context.add_note({.kind = NoteKind::ServerOverrides, .count = walk.unapplied_servers});
    if (const Json* webhooks = object_member(working, "webhooks"); webhooks && !webhooks->empty())
        context.add_note({.kind = NoteKind::Webhooks, .count = webhooks->size()});
    add_bound_notes(context);

    // Members are appended in the order they are to be written, each key once, as
    // append_new_member does not look for an existing one.
    Json collection = Json::object();
    append_new_member(collection, "info", info_object(working, std::move(name)));
    append_new_member(collection, "item", collection_items(walk));
    if (collection_auth)
        append_new_member(collection, "auth", std::move(*collection_auth));
    append_new_member(collection, "variable", collection_variables(context, std::move(base)));
    // Left out when no operation documents a response, as there would be no schemas to look up by
    // operation.
    if (!walk.records.empty())
        append_new_member(collection, "_larkspire_openapi", kept_description(working, std::move(walk.records)));
    return {std::move(collection), without_repeats(context.take_notes())};
}

} // namespace lk::openapi
