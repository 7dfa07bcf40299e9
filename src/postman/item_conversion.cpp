/*
 * Converts one Postman request item into a request document by running the readers for its parts
 * over a document of defaults. Control goes from the request member, given as a URL text or an
 * object, to the item's description, path variables, websocket extension, scripts, settings and
 * saved responses. The order matters, because later steps look at or replace what earlier ones
 * stored. Losses are reported to the notes object passed along, and the conversion carries on.
 */
#include "postman/item_conversion.h"

#include "postman/auth_scripts.h"
#include "postman/conversion_messages.h"
#include "postman/item_parts.h"
#include "postman/json_texts.h"
#include "support/ascii_text.h"
#include "support/utf8.h"

namespace lk::postman {

using documents::RequestData;

namespace {

void read_request_object(ConversionNotes& notes, RequestData& request, const Json& source, const Place& place,
    std::uint64_t& file_references)
{
    if (auto method = text_member(&source, "method")) {
        // Trimmed before the emptiness test, so " post " is stored as "POST" and a blank method
        // leaves the default one in place.
        std::string upper = ascii_upper(trim_unicode_space(*method));
        if (!upper.empty())
            request.method = std::move(upper);
    }
    read_request_url(request, member(&source, "url"));
    request.headers = headers_from_postman(member(&source, "header"));
    read_request_body(notes, request, member(&source, "body"), place, file_references);
    request.auth = auth_from_postman(notes, member(&source, "auth"), AuthOwner::FolderOrRequest, place);
    request.description = description_from_postman(member(&source, "description"));
}

// Leaves the request as it is unless the extension names the protocol "websocket"; a null
// extension fails that test too, since the lookup then gives none.
void read_websocket_extension(RequestData& request, const Json* extension)
{
    if (text_member(extension, "protocol") != "websocket")
        return;
    request.protocol = documents::RequestProtocol::Websocket;
    request.method = "WS";
    // Drops the body read from the request object; a websocket request carries its content in the
    // saved messages instead.
    request.body = documents::default_body();
    const Json* messages = member(extension, "messages");
    if (!messages || !messages->is_array())
        return;
    // Every element gives one message. An element that is no object yields empty texts, because
    // the lookups return null for it.
    for (const auto& message : *messages) {
        request.messages.push_back(documents::SavedMessage {
            .name = json_text(member(&message, "name")),
            .body = json_text(member(&message, "body")),
            .format = json_text(member(&message, "format")),
        });
    }
}

// Three outcomes: true, false, or none for an absent or non-boolean value. That keeps a setting
// nobody made distinct from one turned off.
std::optional<bool> boolean_member(const Json& object, std::string_view key)
{
    const Json* value = member(&object, key);
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}

void read_settings(ConversionNotes& notes, RequestData& request, const Json* behavior, const Place& place)
{
    if (!behavior || !behavior->is_object())
        return;
    request.settings.follow_redirects = boolean_member(*behavior, "followRedirects");
    request.settings.strict_ssl = boolean_member(*behavior, "strictSSL");
    request.settings.disable_body_pruning = boolean_member(*behavior, "disableBodyPruning");
    request.settings.disable_cookies = boolean_member(*behavior, "disableCookies");
    // Collects the keys outside the four settings above, so that the request gets a single note
    // for all of them and none when the list is empty.
    std::vector<std::string> kept;
    for (const auto& [key, value] : behavior->items()) {
        if (key != "followRedirects" && key != "strictSSL" && key != "disableBodyPruning" && key != "disableCookies")
            kept.push_back(key);
    }
    if (!kept.empty())
        notes.note_kept_settings(place, kept);
}

} // namespace

RequestData postman_item_to_request(
    ConversionNotes& notes, const Json& item, const Place& place, std::uint64_t& file_references)
{
    RequestData request = documents::default_request_data();
    const Json* source = member(&item, "request");
    // The short form, where the whole request is its URL. Method, headers, body and auth keep
    // their defaults.
    if (source && source->is_string()) {
        request.url = source->get<std::string>();
        request.params = query_params_from_url(request.url);
    } else if (source && source->is_object()) {
        read_request_object(notes, request, *source, place, file_references);
    } else {
        notes.add_warning(place, std::string(messages::request_without_data.in(notes.language())));
    }
    // The item's own description is a fallback: it is read only when the request object left none.
    if (request.description.empty())
        request.description = description_from_postman(member(&item, "description"));
    // Needs the URL and the listed path variables in place, since it adds just the names that are
    // not among them. It serves the short text form as well.
    add_path_variables_from_url(request);
    // Must follow the request object, because it overrides the method and body read there: a GET
    // item with the websocket extension ends with the method "WS".
    read_websocket_extension(request, member(&item, "_larkspire"));
    request.scripts = scripts_from_postman_events(notes, member(&item, "event"), place);
    read_settings(notes, request, member(&item, "protocolProfileBehavior"), place);
    const Json* responses = member(&item, "response");
    // Only the number of saved responses is stored; an absent member or one that is no list counts
    // as 0.
    request.examples = responses && responses->is_array() ? static_cast<std::uint32_t>(responses->size()) : 0;
    return request;
}

} // namespace lk::postman
