/*
 * Compares two requests part by part and collects the names of the parts that differ. Each part
 * has its own idea of equality: rows are matched by position, some texts are trimmed first, and
 * examples and raw auth are compared as JSON values. Helpers answer yes or no and stop at the
 * first difference, but the top function goes through all parts, so one difference does not hide
 * another.
 */
#include "db/request_compare.h"

#include "db/json_equal.h"
#include "db/key_text.h"

namespace lk::db {

namespace {

using documents::Body;
using documents::FormField;
using documents::KeyValue;

// Row i is compared with row i, so the same rows in another order differ. Disabled rows count too,
// as does a change of the enabled flag alone.
bool rows_equal(const std::vector<KeyValue>& a, const std::vector<KeyValue>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].key != b[i].key || a[i].value != b[i].value || a[i].description != b[i].description ||
            a[i].enabled != b[i].enabled)
            return false;
    return true;
}

bool form_rows_equal(const std::vector<FormField>& a, const std::vector<FormField>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].key != b[i].key || a[i].value != b[i].value || a[i].kind != b[i].kind ||
            a[i].content_type != b[i].content_type || a[i].description != b[i].description ||
            a[i].enabled != b[i].enabled || a[i].files != b[i].files)
            return false;
    return true;
}

// Only the fields the shared mode uses are compared: two "raw" bodies with equal text and language
// are equal even if one still holds form rows from an earlier mode.
bool bodies_equal(const Body& a, const Body& b)
{
    if (a.mode != b.mode)
        return false;
    if (a.mode == "none")
        return true;
    if (a.mode == "raw")
        return a.language == b.language && text_bodies_equal(a.raw, b.raw);
    if (a.mode == "file")
        return a.file == b.file;
    if (a.mode == "graphql")
        return trim_unicode_space(a.graphql_query) == trim_unicode_space(b.graphql_query) &&
            text_bodies_equal(a.graphql_variables, b.graphql_variables);
    if (a.mode == "formdata")
        return form_rows_equal(a.formdata, b.formdata);
    if (a.mode == "urlencoded")
        return rows_equal(a.urlencoded, b.urlencoded);
    // For a mode not named above there is no telling which fields matter, so all of them must
    // match, and exactly: here the raw and GraphQL texts get no trimming or other leniency.
    return a.raw == b.raw && a.language == b.language && rows_equal(a.urlencoded, b.urlencoded) &&
        form_rows_equal(a.formdata, b.formdata) && a.file == b.file && a.graphql_query == b.graphql_query &&
        a.graphql_variables == b.graphql_variables;
}

bool example_lists_equal(const std::vector<Json>& a, const std::vector<Json>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!json_values_equal(a[i], b[i]))
            return false;
    return true;
}

} // namespace

bool auth_equal(const documents::Auth& a, const documents::Auth& b)
{
    // Unlike bodies, auth is compared in full whatever its type: two "basic" auths differ if just
    // one keeps a bearer token.
    if (a.type != b.type || a.bearer_token != b.bearer_token || a.basic_username != b.basic_username ||
        a.basic_password != b.basic_password || a.apikey_key != b.apikey_key || a.apikey_value != b.apikey_value ||
        a.apikey_in != b.apikey_in || a.postman_type != b.postman_type)
        return false;
    // Once presence matches, checking a.postman_raw alone is enough to dereference both below.
    if (a.postman_raw.has_value() != b.postman_raw.has_value())
        return false;
    return !a.postman_raw || json_values_equal(*a.postman_raw, *b.postman_raw);
}

std::vector<std::string_view> request_fields_differ(const documents::RequestData& a,
    const std::vector<Json>& a_examples, const documents::RequestData& b, const std::vector<Json>& b_examples)
{
    std::vector<std::string_view> differ;
    // The order of these checks is the order of the names in the result, so a new part belongs at
    // its place in the fixed order. Space around the URL is ignored, as it is for the description.
    if (trim_unicode_space(a.url) != trim_unicode_space(b.url))
        differ.push_back("url");
    // Query parameters and path variables share one name, which appears once even if both lists
    // differ.
    if (!rows_equal(a.params, b.params) || !rows_equal(a.path_variables, b.path_variables))
        differ.push_back("params");
    if (!rows_equal(a.headers, b.headers))
        differ.push_back("headers");
    if (!bodies_equal(a.body, b.body))
        differ.push_back("body");
    if (!auth_equal(a.auth, b.auth))
        differ.push_back("auth");
    if (a.scripts.prerequest != b.scripts.prerequest || a.scripts.test != b.scripts.test)
        differ.push_back("scripts");
    if (a.settings != b.settings)
        differ.push_back("settings");
    if (trim_unicode_space(a.description) != trim_unicode_space(b.description))
        differ.push_back("description");
    // Examples come from the separate lists passed in, not from the request documents, and their
    // order matters.
    if (!example_lists_equal(a_examples, b_examples))
        differ.push_back("examples");
    return differ;
}

} // namespace lk::db
