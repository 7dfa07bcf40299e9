/*
 * Converts one exported request or folder into a Postman item. request_to_item works in a fixed
 * order: headers are merged with the inherited ones, the body may add a content type header, and
 * the authorization may become a header too, before the request object is put together. Template
 * tags and protocol settings are then read from that finished object, not from the export.
 * inherited_by_children computes what a folder passes to the next level, so folders have to be
 * walked from the top down. Notes for the user gather in the shared ConversionState under the
 * item's name.
 */
#include "importers/client_exports/request_items.h"

#include "importers/client_exports/authorization.h"
#include "importers/client_exports/import_source.h"
#include "importers/client_exports/key_values.h"
#include "importers/client_exports/request_body.h"
#include "importers/client_exports/request_url.h"
#include "importers/client_exports/template_tags.h"
#include "importers/client_exports/templates.h"
#include "support/ascii_text.h"

namespace lk::importers::client_exports {

namespace {

// The type names are compared exactly. WebSocket requests recognised by is_websocket_request never
// get here, so the demand for a method does not apply to them.
bool is_skipped_request(const Json& request)
{
    if (!request.is_object())
        return true;
    const auto* method = string_member(request, "method");
    if (!method || method->empty())
        return true;
    if (const auto* type = string_member(request, "type");
        type && (*type == "grpc" || *type == "websocket" || *type == "graphql"))
        return true;
    return member(request, "reflectionApi") != nullptr;
}

// Where an Authorization header comes from: the request's own custom bearer
// prefix, or, when the request has no auth of its own, what its folders hand down.
struct AuthorizationSource {
    // Tested against "bearer" by request_to_item to decide whether Postman's own bearer auth is
    // enough.
    std::string compared; // the prefix, or the inherited value
    std::string value;
};

// The request's own prefix wins over anything inherited. A prefix "Token" with the token "abc"
// gives compared "Token" and value "Token abc"; a missing token leaves the prefix and a space.
std::optional<AuthorizationSource> authorization_source(
    ExportKind kind, const Json& request, const std::optional<Json>& auth, const Inherited& inherited)
{
    const Json* authentication = member(request, "authentication");
    if (auto prefix = authentication ? bearer_prefix(*authentication) : std::nullopt) {
        const auto* token = string_member(*authentication, "token");
        return AuthorizationSource {*prefix, *prefix + " " + rewrite_template(kind, token ? *token : std::string())};
    }
    // An auth converted from the request itself blocks the inherited value, so a request with
    // basic auth does not also receive its folder's header.
    if (!auth && inherited.authorization)
        return AuthorizationSource {*inherited.authorization, *inherited.authorization};
    return std::nullopt;
}

// A form's boundary and a GraphQL body's own type come from the send, so their
// content types, whatever their letter case and parameters, give no header.
bool needs_content_type_header(const std::string& content_type)
{
    if (content_type.empty())
        return false;
    const auto key = content_type_key(content_type);
    // "binary" has no type/subtype form and so cannot be sent as a media type.
    return key != "binary" && key != "multipart/form-data" && key != "application/graphql";
}

// Collects the settings that go into protocolProfileBehavior; an empty result means that the
// caller writes no such member. request_object must already hold its body, since the pruning test
// looks for it there.
Json settings_behavior(const Json& request, const Json& request_object)
{
    Json behavior = Json::object();
    const auto* method = string_member(request, "method");
    // Postman drops the body of these methods unless disableBodyPruning is set, so a GET that
    // carries a body would otherwise lose it on sending.
    static constexpr const char* pruned[] = {"GET", "HEAD", "COPY", "PURGE", "UNLOCK"};
    if (request_object.contains("body") && method)
        for (const char* name : pruned)
            if (ascii_upper(*method) == name)
                behavior["disableBodyPruning"] = true;
    // The nested settings object is tried first and the flat member on the request second, so
    // either layout of the export works.
    const Json* settings = member(request, "settings");
    const Json* follow = settings ? member(*settings, "followRedirects") : nullptr;
    if (!follow)
        follow = member(request, "settingFollowRedirects");
    // A boolean is copied and "on" or "off" is translated. Other values write nothing, which
    // leaves the choice to the program's default.
    if (follow && follow->is_boolean())
        behavior["followRedirects"] = follow->get<bool>();
    else if (const auto* text = follow && follow->is_string() ? &follow->get_ref<const std::string&>() : nullptr;
             text && (*text == "on" || *text == "off"))
        behavior["followRedirects"] = *text == "on";
    const Json* cookies = settings ? member(*settings, "cookies") : nullptr;
    const Json* send = cookies ? member(*cookies, "send") : nullptr;
    if (!send)
        send = member(request, "settingSendCookies");
    // Just an explicit false is recorded, because sending cookies needs no entry.
    if (send && send->is_boolean() && !send->get<bool>())
        behavior["disableCookies"] = true;
    return behavior;
}

// Starts from an explicit array so that an empty vector becomes [] and not null.
Json as_array(std::vector<Json> entries)
{
    Json array = Json::array();
    for (auto& entry : entries)
        array.push_back(std::move(entry));
    return array;
}

// The messages saved with a WebSocket request, as the program's WebSocket extension of an item.
Json websocket_extension(ExportKind kind, const std::vector<const Json*>& payloads)
{
    Json messages = Json::array();
    for (const Json* payload : payloads) {
        const auto* value = string_member(*payload, "value");
        const auto* mode = string_member(*payload, "mode");
        // The mode goes through content_type_key, so "application/json; charset=utf-8" still
        // counts as json. A missing or different mode gives text.
        messages.push_back(Json {{"name", resource_name(*payload, "Message")},
            {"body", rewrite_template(kind, value ? *value : std::string())},
            {"format", mode && content_type_key(*mode) == "application/json" ? "json" : "text"}});
    }
    return Json {{"protocol", "websocket"}, {"messages", std::move(messages)}};
}

} // namespace

// Version 4 names the resource type outright, while version 5 is told by the "ws-req" prefix of
// the id. Other export kinds give false.
bool is_websocket_request(ExportKind kind, const Json& request)
{
    if (kind == ExportKind::InsomniaV4)
        return string_member(request, "_type") && *string_member(request, "_type") == "websocket_request";
    return kind == ExportKind::InsomniaV5 && resource_id(request).starts_with("ws-req");
}

// `inherited` is what the parent itself received, so the result already covers the whole chain
// above the children.
Inherited inherited_by_children(ExportKind kind, const Json& parent, const Inherited& inherited)
{
    return {merge_inherited_headers(inherited.headers, convert_pair_list(kind, parent, "headers")),
        inherited_authorization_value(kind, parent, inherited.authorization)};
}

std::optional<Json> request_to_item(
    ConversionState& state, const Json& request, const Inherited& inherited, const std::vector<const Json*>& payloads)
{
    const auto name = resource_name(request, "HTTP");
    const ExportKind kind = state.kind;
    const bool websocket = is_websocket_request(kind, request);
    // The WebSocket test comes first because such a request may have no method and would be
    // rejected here.
    if (!websocket && is_skipped_request(request)) {
        add_conversion_note(state, name, NoteKind::UnsupportedItem);
        return std::nullopt;
    }
    auto headers = merge_inherited_headers(inherited.headers, convert_pair_list(kind, request, "headers"));
    // A WebSocket request gets an empty ConvertedBody, whose empty content type also keeps the
    // header step below from adding anything.
    auto body = websocket ? ConvertedBody {} : body_to_postman(state, request, name);
    // An enabled Content-Type header, inherited or own, takes precedence over the body's type; a
    // disabled one does not stop the addition.
    if (needs_content_type_header(body.content_type) && !has_enabled_key(headers, "content-type"))
        headers.push_back(Json {{"key", "Content-Type"}, {"value", body.content_type}});
    auto auth = auth_to_postman(kind, request);
    auto source = authorization_source(kind, request, auth, inherited);
    // Letter case is ignored, so "Bearer" and "bearer" both stay with the normal auth and only
    // another prefix or value has to be written as a header.
    const bool custom_prefix = source && !iequals_ascii(source->compared, "bearer");
    if (custom_prefix) {
        if (!has_enabled_key(headers, "authorization"))
            headers.push_back(Json {{"key", "Authorization"}, {"value", source->value}});
        // An explicit noauth stops Postman from applying a parent's auth, which would compete with
        // the Authorization header written above.
        auth = Json {{"type", "noauth"}};
    }

    Json request_object = Json::object();
    // The dereference relies on is_skipped_request having turned away requests without a method.
    request_object["method"] = websocket ? std::string("GET") : *string_member(request, "method");
    request_object["url"] = build_request_url(kind, request);
    request_object["header"] = as_array(std::move(headers));
    request_object["description"] = description_of(request);
    if (body.body)
        request_object["body"] = std::move(*body.body);
    if (auth)
        request_object["auth"] = std::move(*auth);
    if (custom_prefix)
        add_conversion_note(state, name, NoteKind::TokenPrefix);

    auto kept = collect_import_source(state, request, name, FolderData::Skip);
    Json item = Json::object();
    item["name"] = name;
    if (websocket)
        item["_larkspire"] = websocket_extension(kind, payloads);
    if (!is_hoppscotch(kind)) {
        // Must run before request_object is moved into the item. For a WebSocket request the
        // messages are scanned where they now live, in the extension set just above. Hoppscotch is
        // left out because "{% %}" tags are Insomnia's syntax.
        auto tags = request_template_tags(
            state.language, request_object, websocket ? &item["_larkspire"]["messages"] : nullptr);
        note_template_tags(state, name, tags);
    }
    item["request"] = std::move(request_object);
    if (!kept.empty())
        item["_larkspire_import_source"] = std::move(kept);
    if (auto events = review_script_events(state, request); !events.empty())
        item["event"] = std::move(events);
    // Reads item["request"] because request_object has been moved from by now.
    if (auto behavior = settings_behavior(request, item["request"]); !behavior.empty())
        item["protocolProfileBehavior"] = std::move(behavior);
    // The examples are built from the item, so its request has to be in place first.
    if (is_hoppscotch(kind))
        if (auto examples = responses_to_examples(kind, request, item); !examples.empty())
            item["response"] = as_array(std::move(examples));
    return item;
}

// The children are moved in, so they must be finished beforehand. "item" is written even for an
// empty folder, since an array there is what marks an element as a folder when the collection is
// read.
Json folder_to_item(ConversionState& state, const Json& folder, std::vector<Json> children)
{
    Json item = Json::object();
    auto name = resource_name(folder, "Folder");
    item["name"] = name;
    item["description"] = description_of(folder);
    item["item"] = as_array(std::move(children));
    // Without an auth member the folder inherits from its parent in Postman, so nothing is written
    // when there is none.
    if (auto auth = auth_to_postman(state.kind, folder))
        item["auth"] = std::move(*auth);
    if (auto kept = collect_import_source(state, folder, name, FolderData::Keep); !kept.empty())
        item["_larkspire_import_source"] = std::move(kept);
    if (auto events = review_script_events(state, folder); !events.empty())
        item["event"] = std::move(events);
    return item;
}

} // namespace lk::importers::client_exports
