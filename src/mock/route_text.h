#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/json.h"
#include "support/percent_encoding.h"

namespace lk::mock {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// "%" and two hexadecimal digits become that byte, everything else stays ("+"
// too); invalid UTF-8 then reads as U+FFFD.
using lk::percent_decode;
// A query text as pairs: split at "&" (empty pieces skipped), then at the first "=".
Pairs decode_query(std::string_view query);
// The non-empty pieces of a path between "/", each percent-decoded.
std::vector<std::string> decoded_segments(std::string_view path);

enum class SegmentKind { Literal, IdLike, Placeholder };

struct PathSegment {
    SegmentKind kind;
    std::string text; // empty for a placeholder
};

std::vector<PathSegment> route_segments(std::string_view path);

struct RouteUrl {
    std::string path;
    Pairs query;
};

// The path and query of a saved URL: scheme, host and a leading "{{base}}" are
// dropped, so do the fragment.
RouteUrl split_route_url(std::string_view url);

// A body read as JSON (an object or array only) or, failing that, as a form.
struct BodyView {
    std::string text;
    std::optional<Pairs> form;
    std::optional<Json> json;
};

BodyView build_body_view(std::string_view text);

} // namespace lk::mock
