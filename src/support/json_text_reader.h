#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <functional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "support/json.h"
#include "support/result.h"

namespace lk {

// A number as the reader takes it: non-negative integers are unsigned, negative ones
// signed; fractions, exponents, integers beyond 64 bits and -0 are floats.
struct JsonNumber {
    enum class Kind { Unsigned, Signed, Float };
    Kind kind = Kind::Unsigned;
    std::uint64_t unsigned_value = 0;
    std::int64_t signed_value = 0;
    double float_value = 0;

    Json to_json() const;
};

// The strict pull reader over JSON text: it hands out one token at a time and gives
// every failure the line and column where reading stopped. Objects and arrays that
// are read (not skipped) nest at most `max_depth` levels.
class JsonTextReader {
public:
    static constexpr int max_depth = 127;

    explicit JsonTextReader(std::string_view text) : m_text(text) { }
    // A reader that allows `levels` levels instead.
    JsonTextReader(std::string_view text, int levels) : m_text(text), m_remaining_depth(levels + 1) { }

    // The next byte after whitespace, not taken; none at the end of the text.
    std::optional<char> peek();
    // Takes the byte `peek` returned.
    void bump() { ++m_index; }

    // A string whose opening quote was taken: escapes resolved, UTF-8 checked.
    Result<std::string, JsonError> read_string_body();
    // A string whose opening quote was taken, checked and dropped.
    Result<void, JsonError> skip_string_body();
    // A number at the next byte ('-' or a digit), not yet taken.
    Result<JsonNumber, JsonError> read_number();
    // The rest of `null`, `true` or `false` after the first letter was taken.
    Result<void, JsonError> read_ident_rest(std::string_view rest);

    // A whole value as a tree; a key repeated in one object fails.
    Result<Json, JsonError> read_value();
    // A whole value read and dropped, however deep it nests.
    Result<void, JsonError> skip_value();
    // Only whitespace may follow.
    Result<void, JsonError> finish();

    // Counts one more level before an object or array at the next byte is taken.
    Result<void, JsonError> enter_level();
    void leave_level() { ++m_remaining_depth; }

    // A failure placed at the byte just taken, or at the next byte.
    JsonError error_taken(std::string message) const;
    JsonError error_next(std::string message) const;

private:
    Result<void, JsonError> scan_number(bool& is_integer);
    Result<void, JsonError> scan_escape(std::string* out);
    Result<void, JsonError> string_body(std::string* out);
    // Members of the objects being read, by their place on `m_members`.
    using MemberIndex = std::unordered_set<std::size_t, std::function<std::size_t(std::size_t)>,
        std::function<bool(std::size_t, std::size_t)>>;
    bool repeats_key(std::size_t first, MemberIndex& index);
    Json take_members(std::size_t first);
    Result<Json, JsonError> read_object();
    Result<Json, JsonError> read_array();
    JsonError error_at(std::size_t offset, std::string message) const;

    std::string_view m_text;
    std::size_t m_index = 0;
    int m_remaining_depth = max_depth + 1;
    std::vector<std::pair<std::string, Json>> m_members;
};

} // namespace lk
