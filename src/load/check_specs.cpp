/*
 * Reads and writes checks and extraction rules as JSON by means of constant tables. The "kind" tag
 * selects a check's field table, and reading and writing use the same one, so names and fields
 * agree in both directions. A new kind needs an entry in check_kinds, a field table and a case in
 * both switches.
 */
#include "load/check_specs.h"

#include <array>

#include "load/keyed_field.h"

namespace lk::load {

namespace {

constexpr std::array comparisons {
    std::pair<std::string_view, Comparison> {"exists", Comparison::Exists},
    std::pair<std::string_view, Comparison> {"equals", Comparison::Equals},
    std::pair<std::string_view, Comparison> {"contains", Comparison::Contains},
};

using Kind = CheckSpec::Kind;

constexpr std::array check_kinds {
    std::pair<std::string_view, Kind> {"status", Kind::Status},
    std::pair<std::string_view, Kind> {"time", Kind::Time},
    std::pair<std::string_view, Kind> {"header", Kind::Header},
    std::pair<std::string_view, Kind> {"json", Kind::Json},
    std::pair<std::string_view, Kind> {"body", Kind::Body},
};

// Each table lists just the members its kind uses; the rest keep their defaults, so a status check
// is read with max_ms 0 and an empty pattern.
constexpr std::array status_fields {keyed_field<"ranges", &CheckSpec::ranges>(JsonPresence::Required)};
constexpr std::array time_fields {keyed_field<"maxMs", &CheckSpec::max_ms>(JsonPresence::Required)};
// The value is the one field not marked required: an exists comparison passes without looking at
// it.
constexpr std::array header_fields {
    keyed_field<"name", &CheckSpec::name>(JsonPresence::Required),
    keyed_field<"op", &CheckSpec::op>(JsonPresence::Required),
    keyed_field<"value", &CheckSpec::value>(),
};
constexpr std::array json_fields {
    keyed_field<"path", &CheckSpec::path>(JsonPresence::Required),
    keyed_field<"op", &CheckSpec::op>(JsonPresence::Required),
    keyed_field<"value", &CheckSpec::value>(),
};
constexpr std::array body_fields {keyed_field<"pattern", &CheckSpec::pattern>(JsonPresence::Required)};

// The source stays plain text here and is judged when the rules are compiled. It also decides what
// path means: a JSON path, a header name or a regular expression.
constexpr std::array extract_fields {
    keyed_field<"name", &ExtractSpec::name>(JsonPresence::Required),
    keyed_field<"from", &ExtractSpec::from>(JsonPresence::Required),
    keyed_field<"path", &ExtractSpec::path>(JsonPresence::Required),
};

constexpr std::string_view check_name = "internally tagged enum CheckSpec";

// The kind is set before the record is read, since no field table lists it; the reader then fills
// the other members of this same object.
Result<CheckSpec, JsonError> read_check_fields(JsonSource& members, Kind kind)
{
    CheckSpec check {.kind = kind};
    switch (kind) {
    case Kind::Status: return read_json_record(members, "struct CheckSpec", status_fields, {}, std::move(check));
    case Kind::Time: return read_json_record(members, "struct CheckSpec", time_fields, {}, std::move(check));
    case Kind::Header: return read_json_record(members, "struct CheckSpec", header_fields, {}, std::move(check));
    case Kind::Json: return read_json_record(members, "struct CheckSpec", json_fields, {}, std::move(check));
    case Kind::Body: return read_json_record(members, "struct CheckSpec", body_fields, {}, std::move(check));
    }
    // Reached only when kind holds none of the listed enumerators.
    return check;
}

} // namespace

} // namespace lk::load

namespace lk {

using namespace load;

Result<Comparison, JsonError> JsonCodec<Comparison>::read(JsonSource& source)
{
    return read_json_variant(source, comparisons);
}

void JsonCodec<Comparison>::write(JsonSink& sink, const Comparison& value)
{
    write_json_variant(sink, value, comparisons);
}

Result<CheckSpec, JsonError> JsonCodec<CheckSpec>::read(JsonSource& source)
{
    return read_json_tagged<CheckSpec>(source, check_name, "kind", check_kinds, read_check_fields);
}

void JsonCodec<CheckSpec>::write(JsonSink& sink, const CheckSpec& value)
{
    // Members outside the kind's table are not written even when set: a status check with a
    // pattern loses the pattern on the way out.
    write_json_tagged(sink, "kind", value.kind, check_kinds, [&](JsonSink& members) {
        switch (value.kind) {
        case Kind::Status: write_json_members(members, value, status_fields); break;
        case Kind::Time: write_json_members(members, value, time_fields); break;
        case Kind::Header: write_json_members(members, value, header_fields); break;
        case Kind::Json: write_json_members(members, value, json_fields); break;
        case Kind::Body: write_json_members(members, value, body_fields); break;
        }
    });
}

LK_JSON_RECORD_CODEC(ExtractSpec, "struct ExtractSpec", extract_fields)

} // namespace lk
