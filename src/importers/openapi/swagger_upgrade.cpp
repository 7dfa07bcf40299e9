/*
 * Rewrites a Swagger 2.0 document into OpenAPI 3 shape on a working copy. References are rewritten
 * first, over the whole tree, so that everything moved or copied later already points to the new
 * places. Then the server is added and the shared definitions are taken out of the root into
 * "components". Last come the path items, where operations use their own media types or fall back
 * to those of the document. Conversion of single parameters and responses is left to the
 * swagger_values functions.
 */
#include "importers/openapi/swagger_upgrade.h"

#include <optional>
#include <string>
#include <vector>

#include "importers/openapi/json_access.h"
#include "importers/openapi/swagger_values.h"

namespace lk::openapi {

namespace {

// Path items also hold members that are not operations, such as "parameters"; looking up these
// names keeps them apart.
constexpr const char* operation_methods[] = {"get", "put", "post", "delete", "options", "head", "patch", "trace"};

// `consumes` decides the media type of request bodies, `produces` that of responses.
struct MediaTypes {
    std::vector<std::string> consumes;
    std::vector<std::string> produces;
};

// Without a host the result is basePath alone, such as "/v1", or an empty text when that is
// missing too. Of several schemes the first is used, and "https" stands in when none is given.
std::string server_address(const Json& document)
{
    const std::string* host = text_member(document, "host");
    const std::string* base_path = text_member(document, "basePath");
    std::string base = base_path ? *base_path : std::string();
    if (!host || host->empty())
        return base;
    std::string scheme = "https";
    if (const Json* schemes = array_member(document, "schemes");
        schemes && !schemes->empty() && (*schemes)[0].is_string())
        scheme = (*schemes)[0].get<std::string>();
    return scheme + "://" + *host + base;
}

// Removes the member and gives its value; none when it was not there.
std::optional<Json> take_member(Json& object, const char* key)
{
    auto found = object.find(key);
    if (found == object.end())
        return std::nullopt;
    // The value has to be moved out before erase, which ends the life of the element and
    // invalidates the iterator.
    Json value = std::move(*found);
    object.erase(found);
    return value;
}

// `object` must be a JSON object, since get_ref throws otherwise; the callers check this first.
// Members that are not objects themselves are dropped.
template <typename Upgrade>
Json upgraded_members(const Json& object, Upgrade upgrade)
{
    Json result = Json::object();
    for (const auto& [name, value] : object.get_ref<const Json::object_t&>())
        if (value.is_object())
            append_new_member(result, name, upgrade(value));
    return result;
}

// "basic" is a type of its own in Swagger but an HTTP scheme in OpenAPI 3. Other definitions pass
// through as they are.
Json security_scheme(const Json& definition)
{
    const std::string* type = text_member(definition, "type");
    if (type && *type == "basic")
        return Json {{"type", "http"}, {"scheme", "basic"}};
    return definition;
}

// take_member runs before the type checks, so a section that is not an object still leaves the
// root and is dropped. "definitions" is the exception: it is moved over whole, whatever it holds.
Json components_of(Json& working, const MediaTypes& document_types)
{
    Json components = Json::object();
    if (auto definitions = take_member(working, "definitions"))
        append_new_member(components, "schemas", std::move(*definitions));
    if (auto parameters = take_member(working, "parameters"); parameters && parameters->is_object())
        append_new_member(components, "parameters", upgraded_members(*parameters, upgrade_swagger_parameter));
    if (auto responses = take_member(working, "responses"); responses && responses->is_object())
        append_new_member(components, "responses", upgraded_members(*responses, [&](const Json& response) {
            // A shared response belongs to no operation, so the document's own media types apply.
            return upgrade_swagger_response(response, document_types.produces);
        }));
    if (auto schemes = take_member(working, "securityDefinitions"); schemes && schemes->is_object())
        append_new_member(components, "securitySchemes", upgraded_members(*schemes, security_scheme));
    return components;
}

bool is_in(const Json& parameter, std::string_view place)
{
    const std::string* in = text_member(parameter, "in");
    return in && *in == place;
}

// Body and form parameters leave the list; the others are upgraded in place.
void upgrade_parameter_list(Json& owner)
{
    auto list = owner.find("parameters");
    if (list == owner.end() || !list->is_array())
        return;
    Json kept = Json::array();
    for (const auto& parameter : *list)
        if (!is_in(parameter, "body") && !is_in(parameter, "formData"))
            kept.push_back(upgrade_swagger_parameter(parameter));
    *list = std::move(kept);
}

// A list on the operation replaces the document's and is not merged with it. Even an empty one
// counts: "consumes": [] gives no types, not the fallback.
std::vector<std::string> own_or(const Json& operation, const char* key, const std::vector<std::string>& fallback)
{
    return has_member(operation, key) ? string_list(member(operation, key)) : fallback;
}

// The body is written under one media type, a JSON one where the list has it: ["application/xml",
// "application/json"] gives "application/json". A body without a schema gets a null one.
Json body_request(const Json& body, const std::vector<std::string>& consumes)
{
    Json media = Json::object();
    const Json* schema = member(body, "schema");
    set_member(media, "schema", schema ? *schema : Json());
    if (const Json* example = member(body, "x-example"))
        set_member(media, "example", *example);
    Json content = Json::object();
    set_member(content, preferred_json_media_type(consumes), std::move(media));
    return Json {{"content", std::move(content)}};
}

// A file field needs multipart whatever `consumes` says. The prefix test also accepts a type
// followed by parameters.
std::string form_media_type(const std::vector<const Json*>& fields, const std::vector<std::string>& consumes)
{
    for (const Json* field : fields)
        if (const std::string* type = text_member(*field, "type"); type && *type == "file")
            return "multipart/form-data";
    for (const auto& media_type : consumes)
        if (media_type.starts_with("multipart/form-data"))
            return "multipart/form-data";
    return "application/x-www-form-urlencoded";
}

// Form fields become the properties of one object schema. OpenAPI 3 has no "file" type, so such a
// field turns into a binary string.
Json form_request(const std::vector<const Json*>& fields, const std::vector<std::string>& consumes)
{
    Json properties = Json::object();
    Json required = Json::array();
    for (const Json* field : fields) {
        const std::string* name_text = text_member(*field, "name");
        std::string name = name_text ? *name_text : std::string();
        const std::string* type = text_member(*field, "type");
        Json property = type && *type == "file" ? Json {{"type", "string"}, {"format", "binary"}}
                                                : swagger_parameter_schema(*field);
        if (const Json* description = member(*field, "description"))
            set_member(property, "description", *description);
        set_member(properties, name, std::move(property));
        if (const Json* flag = member(*field, "required"); flag && flag->is_boolean() && flag->get<bool>())
            required.push_back(name);
    }
    Json schema {{"type", "object"}, {"properties", std::move(properties)}, {"required", std::move(required)}};
    Json content = Json::object();
    set_member(content, form_media_type(fields, consumes), Json {{"schema", std::move(schema)}});
    return Json {{"content", std::move(content)}};
}

// Builds the request body from the parameters of the path and the operation, then upgrades what
// stays in the list and the responses.
void upgrade_operation(Json& operation, const Json& path_parameters, const MediaTypes& document_types)
{
    MediaTypes types {
        own_or(operation, "consumes", document_types.consumes), own_or(operation, "produces", document_types.produces)};
    std::vector<const Json*> candidates;
    // Path parameters go first, and the loop below keeps the last body it meets, so a body on the
    // operation takes precedence over one on the path. Form fields from both places are gathered
    // together.
    for (const auto& parameter : path_parameters)
        candidates.push_back(&parameter);
    if (const Json* own = array_member(operation, "parameters"))
        for (const auto& parameter : *own)
            candidates.push_back(&parameter);
    const Json* body = nullptr;
    std::vector<const Json*> form_fields;
    for (const Json* candidate : candidates) {
        if (!candidate->is_object())
            continue;
        if (is_in(*candidate, "body"))
            body = candidate;
        else if (is_in(*candidate, "formData"))
            form_fields.push_back(candidate);
    }
    // With both a body and form fields present, the body is used and the fields are not.
    if (body)
        set_member(operation, "requestBody", body_request(*body, types.consumes));
    else if (!form_fields.empty())
        set_member(operation, "requestBody", form_request(form_fields, types.consumes));
    // Must follow the request body: `body` and `form_fields` point into the list that this call
    // replaces.
    upgrade_parameter_list(operation);
    auto responses = operation.find("responses");
    if (responses != operation.end() && responses->is_object())
        for (auto& response : *responses)
            response = upgrade_swagger_response(response, types.produces);
}

void upgrade_path_item(Json& path_item, const MediaTypes& document_types)
{
    const Json* listed = array_member(path_item, "parameters");
    // A copy, because the next call removes body and form parameters from the path item while the
    // operations still need them. The other path parameters stay on the path item and are not
    // repeated in the operations.
    Json path_parameters = listed ? *listed : Json::array();
    upgrade_parameter_list(path_item);
    for (const char* method : operation_methods) {
        auto operation = path_item.find(method);
        if (operation != path_item.end() && operation->is_object())
            upgrade_operation(*operation, path_parameters, document_types);
    }
}

} // namespace

Json swagger_to_openapi(const Json& document)
{
    Json working = document;
    // Runs before components_of, so definitions are moved with their references already rewritten.
    upgrade_swagger_refs(working);
    if (!working.is_object())
        return working;
    std::string address = server_address(working);
    set_member(working, "servers", Json::array({Json {{"url", address}}}));
    // Read once here and passed down; operations without a list of their own use these.
    MediaTypes document_types {string_list(member(working, "consumes")), string_list(member(working, "produces"))};
    Json components = components_of(working, document_types);
    set_member(working, "components", std::move(components));
    // Looked up after the members above were added and removed, since such changes can invalidate
    // an iterator into the object.
    auto paths = working.find("paths");
    if (paths != working.end() && paths->is_object())
        for (auto& path_item : *paths)
            if (path_item.is_object())
                upgrade_path_item(path_item, document_types);
    return working;
}

} // namespace lk::openapi
