/*
 * Decides what a parsed JSON document is by looking at its members, never at a file name.
 * detect_import_format runs a chain of tests from specific marks to loose ones and returns at the
 * first hit, so the order of the tests is part of the result. A hit carries a pointer to the
 * object to import, which is either the root or the collection or environment wrapped inside it.
 * The small member helpers treat a wrong type as an absent member, which lets the tests be chained
 * without checks of their own.
 */
#include "importers/format_detection.h"

#include <array>
#include <string_view>

namespace lk::importers {

// The pointer refers into the given object and is null both for a missing key and for a value that
// is not an object.
static const Json* member(const Json& object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

static bool has(const Json& object, std::string_view key) { return member(object, key) != nullptr; }

static bool holds_array(const Json& object, std::string_view key)
{
    const Json* value = member(object, key);
    return value && value->is_array();
}

static std::string text_or_empty(const Json* value)
{
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

// Needs an "info" object. A schema text containing "/v1" rules the document out even if it has
// items; otherwise an "item" array is enough, and so is a schema that mentions "collection" when
// there is no "item".
bool is_postman_v2_collection(const Json& value)
{
    const Json* info = member(value, "info");
    if (!info || !info->is_object())
        return false;
    auto schema = text_or_empty(member(*info, "schema"));
    if (schema.find("/v1") != std::string::npos)
        return false;
    return holds_array(value, "item") || schema.find("collection") != std::string::npos;
}

// "openapi" counts only as text starting with 3, so "3.0.1" gives "OpenAPI 3.0.1". "swagger" may
// also be a number, since an unquoted 2.0 parses as one; values from 2 up to but not including 3
// give "Swagger 2.0".
std::optional<std::string> openapi_version_label(const Json& value)
{
    if (const Json* openapi = member(value, "openapi"); openapi && openapi->is_string()) {
        auto text = openapi->get<std::string>();
        if (text.starts_with("3"))
            return "OpenAPI " + text;
    }
    if (const Json* swagger = member(value, "swagger")) {
        if (swagger->is_number()) {
            double number = swagger->get<double>();
            if (number >= 2 && number < 3)
                return std::string("Swagger 2.0");
        } else if (swagger->is_string()) {
            auto text = swagger->get<std::string>();
            if (text.starts_with("2"))
                return "Swagger " + text;
        }
    }
    return std::nullopt;
}

static bool is_exact_text(const Json* value, std::string_view text)
{
    return value && value->is_string() && value->get_ref<const std::string&>() == text;
}

static DocumentKind environment_kind(const Json& object)
{
    return is_exact_text(member(object, "_postman_variable_scope"), "globals") ? DocumentKind::PostmanGlobals
                                                                               : DocumentKind::PostmanEnvironment;
}

// Accepts a bare array or an object with "transactions". One element with the expected members is
// enough, so odd elements beside it don't matter; an empty list is not a session.
bool looks_like_charles_session(const Json& value)
{
    const Json* list = value.is_array() ? &value : member(value, "transactions");
    if (!list || !list->is_array() || list->empty())
        return false;
    for (const auto& element : *list)
        if (element.is_object() && has(element, "host") && has(element, "method") &&
            (has(element, "request") || has(element, "protocolVersion")))
            return true;
    return false;
}

// Keeps the address of the given value, so the parsed JSON must outlive the result.
static DetectedFormat document(DocumentKind kind, const Json& handed)
{
    return {DetectedFormat::Outcome::Document, kind, &handed};
}

// The kind here is only a filler: callers must check the outcome before they read the kind or the
// null document.
static DetectedFormat outcome(DetectedFormat::Outcome outcome)
{
    return {outcome, DocumentKind::PostmanCollection, nullptr};
}

static bool is_insomnia_v5_type(const Json* type)
{
    if (!type || !type->is_string())
        return false;
    // Each prefix ends in "/5.", so "collection.insomnia.rest/5.0" matches and a "/50.0" ending
    // does not.
    static constexpr std::array<std::string_view, 5> prefixes {"collection.insomnia.rest/5.", "spec.insomnia.rest/5.",
        "environment.insomnia.rest/5.", "mock.insomnia.rest/5.", "mcpClient.insomnia/5."};
    const auto& text = type->get_ref<const std::string&>();
    for (auto prefix : prefixes)
        if (text.starts_with(prefix))
            return true;
    return false;
}

// A "values" member rules this out, as that is the Postman shape. All variables must have a key
// and some value member; an empty list proves nothing, so "v" is then required.
static bool is_hoppscotch_environment(const Json& root)
{
    const Json* name = member(root, "name");
    if (!name || !name->is_string() || name->get_ref<const std::string&>().empty() || has(root, "values"))
        return false;
    const Json* variables = member(root, "variables");
    if (!variables || !variables->is_array())
        return false;
    if (variables->empty())
        return has(root, "v");
    for (const auto& element : *variables)
        if (!element.is_object() || !has(element, "key") ||
            !(has(element, "value") || has(element, "initialValue") || has(element, "currentValue")))
            return false;
    return true;
}

DetectedFormat detect_import_format(const Json& root)
{
    using Outcome = DetectedFormat::Outcome;
    if (!root.is_object())
        return outcome(Outcome::Unrecognized);
    // A collection may come wrapped in a "collection" member; the inner object is handed on. If
    // neither test here hits, the checks go on with the root.
    if (const Json* collection = member(root, "collection"); collection && collection->is_object()) {
        if (is_postman_v2_collection(*collection))
            return document(DocumentKind::PostmanCollection, *collection);
        // Starting from false for an empty object keeps {} from counting as all booleans. {"a":
        // true, "b": false} is ignored, while one value of another type sends the document on to
        // the later tests.
        bool all_booleans = !collection->empty();
        for (const auto& [key, value] : collection->items())
            all_booleans = all_booleans && value.is_boolean();
        if (all_booleans)
            return outcome(Outcome::Ignored);
    }
    if (const Json* environment = member(root, "environment");
        environment && environment->is_object() && holds_array(*environment, "values"))
        return document(environment_kind(*environment), *environment);
    if (openapi_version_label(root))
        return document(DocumentKind::OpenApi, root);
    if (const Json* log = member(root, "log"); log && log->is_object() && holds_array(*log, "entries"))
        return document(DocumentKind::Har, root);
    if (is_postman_v2_collection(root))
        return document(DocumentKind::PostmanCollection, root);
    // Postman v2 has been tested above, so a "/v1" schema here marks an old collection, which is
    // reported rather than converted.
    if (const Json* info = member(root, "info")) {
        auto schema = text_or_empty(member(*info, "schema"));
        if (schema.find("/v1") != std::string::npos)
            return outcome(Outcome::PostmanV1Collection);
    }
    if (holds_array(root, "resources")) {
        const Json* format = member(root, "__export_format");
        // Only the integer 4 counts, not 4.0 or "4"; with those, "_type" has to be "export".
        bool integer_four = format && format->is_number_integer() && format->get<std::int64_t>() == 4;
        if (integer_four || is_exact_text(member(root, "_type"), "export"))
            return document(DocumentKind::InsomniaV4, root);
    }
    if (is_insomnia_v5_type(member(root, "type")))
        return document(DocumentKind::InsomniaV5, root);
    // Must come before the v1 test below, which would also accept "requests" with "folders". An
    // "order" member is what sends such a document to v1.
    if (!has(root, "order") && holds_array(root, "folders") && holds_array(root, "requests"))
        return document(DocumentKind::HoppscotchCollection, root);
    if (is_hoppscotch_environment(root))
        return document(DocumentKind::HoppscotchEnvironment, root);
    if (has(root, "requests") && (has(root, "order") || has(root, "folders")))
        return outcome(Outcome::PostmanV1Collection);
    if (has(root, "collections") && (has(root, "version") || has(root, "environments")))
        return outcome(Outcome::PostmanV1Dump);
    // An array called "values" is a weak mark, so it is tried last, after the more telling shapes
    // have had their chance.
    if (holds_array(root, "values"))
        return document(environment_kind(root), root);
    return outcome(Outcome::Unrecognized);
}

} // namespace lk::importers
