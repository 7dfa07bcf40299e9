#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lk::documents {
struct RequestData;
}

namespace lk::db {

// The duplicate key: the text under which two requests count as calling the
// same endpoint. Importers, linked folders, versions and the duplicate finder
// compare these keys for equality, so the text form is fixed to the character:
//   METHOD origin/seg/seg?name&name
// Letter case and white space follow db/key_text.h (Unicode, locale-free).

// What a request's method and address come to.
struct EndpointParts {
    std::string method; // trimmed, upper case, "GET" when empty
    std::string origin; // may be empty
    std::vector<std::string> segments; // non-empty path pieces; id-like ones are "{}"
    std::vector<std::string> names; // query names, sorted by bytes, each once
};

struct OriginAndPath {
    std::string origin;
    std::string path;
};

// True for a path segment that stands for an id: all digits, or 8+ bytes of
// hexadecimal digits and "-" with at least one digit.
bool looks_like_id(std::string_view segment);
// Splits the address part of a URL (no query, no fragment) into origin and path.
OriginAndPath normalize_url_for_duplicates(std::string_view address);

// The parts of one method and address; `param_names` are the keys of the
// enabled, non-empty params rows.
EndpointParts split_endpoint(
    std::string_view method, std::string_view url, const std::vector<std::string>& param_names);
// The parts of a request document.
EndpointParts split_request_url(const documents::RequestData& data);

// Renders the parts as they are (segments in their own case).
std::string format_duplicate_key(std::string_view method, std::string_view origin,
    const std::vector<std::string>& segments, const std::vector<std::string>& names);
std::string format_duplicate_key(const EndpointParts& parts);

// The key: the parts with every segment lower-cased.
std::string duplicate_key(const EndpointParts& parts);
std::string duplicate_key(const documents::RequestData& data);

} // namespace lk::db
