#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/json.h"
#include "support/json_text_reader.h"
#include "support/result.h"

namespace lk {

enum class JsonKind { Null, Boolean, Number, String, Array, Object };

// Where a typed reader takes its values from: JSON text read in one pass (failures
// carry the line and column) or an already parsed value (failures without a
// position). Record, list and field readers are written once against this.
// Each `take_*` takes the next value when it is of that kind and otherwise fails
// with "invalid type: <found>, expected <expected>".
class JsonSource {
public:
    virtual ~JsonSource() = default;

    // The kind of the next value, without taking it.
    virtual Result<JsonKind, JsonError> peek_kind() = 0;

    virtual Result<void, JsonError> take_null(std::string_view expected) = 0;
    virtual Result<bool, JsonError> take_bool(std::string_view expected) = 0;
    virtual Result<JsonNumber, JsonError> take_number(std::string_view expected) = 0;
    virtual Result<std::string, JsonError> take_string(std::string_view expected) = 0;
    // Any value, kept whole.
    virtual Result<Json, JsonError> take_value() = 0;
    // Any value, dropped: no depth limit, still checked to be well-formed.
    virtual Result<void, JsonError> skip_value() = 0;

    // An object: after `enter_object`, `next_key` gives each member's key (its value
    // is then the next value) and false after the last; then `leave_object`.
    virtual Result<void, JsonError> enter_object() = 0;
    virtual Result<bool, JsonError> next_key(std::string& key) = 0;
    virtual Result<void, JsonError> leave_object() = 0;

    // An array: `next_element` is true while an element follows. `leave_array`
    // may come before the last element and then fails.
    virtual Result<void, JsonError> enter_array() = 0;
    virtual Result<bool, JsonError> next_element() = 0;
    virtual Result<void, JsonError> leave_array() = 0;

    // A unit variant: a string, or an object of one key whose value is null.
    // `take_variant_name` gives the name; `finish_variant` takes what follows it.
    virtual Result<std::string, JsonError> take_variant_name() = 0;
    virtual Result<void, JsonError> finish_variant() = 0;

    // "invalid type: <the next value>, expected <expected>" (a scalar is taken).
    virtual JsonError invalid_type(std::string_view expected) = 0;
    // A failure at the current place.
    virtual JsonError fail(std::string message) const = 0;

    // The next value where the source holds parsed values (it is still to be taken or
    // skipped); none for text. Lets a reader look at a whole value before reading it.
    virtual const Json* parsed_next() const { return nullptr; }

    // Whether every record may come as an array of its fields in order (a record
    // may allow it on any source, see `JsonPositional`).
    virtual bool accepts_positional_records() const = 0;
};

// JSON text read in one pass, without building a tree.
class JsonTextSource final : public JsonSource {
public:
    explicit JsonTextSource(std::string_view text) : m_reader(text) { }

    // After the whole value: only whitespace may follow.
    Result<void, JsonError> finish() { return m_reader.finish(); }

    Result<JsonKind, JsonError> peek_kind() override;
    Result<void, JsonError> take_null(std::string_view expected) override;
    Result<bool, JsonError> take_bool(std::string_view expected) override;
    Result<JsonNumber, JsonError> take_number(std::string_view expected) override;
    Result<std::string, JsonError> take_string(std::string_view expected) override;
    Result<Json, JsonError> take_value() override { return m_reader.read_value(); }
    Result<void, JsonError> skip_value() override { return m_reader.skip_value(); }
    Result<void, JsonError> enter_object() override;
    Result<bool, JsonError> next_key(std::string& key) override;
    Result<void, JsonError> leave_object() override;
    Result<void, JsonError> enter_array() override;
    Result<bool, JsonError> next_element() override;
    Result<void, JsonError> leave_array() override;
    Result<std::string, JsonError> take_variant_name() override;
    Result<void, JsonError> finish_variant() override;
    JsonError invalid_type(std::string_view expected) override;
    JsonError fail(std::string message) const override { return m_reader.error_taken(std::move(message)); }
    bool accepts_positional_records() const override { return true; }

private:
    // Steps over the separator before the next member of the open container;
    // false at its end.
    Result<bool, JsonError> before_member(char close, const char* end_of_input, const char* no_separator);

    JsonTextReader m_reader;
    // Per open container: no member or element was met yet.
    std::vector<bool> m_first;
    bool m_variant_in_map = false;
};

// An already parsed value. Records must be objects here unless they allow arrays.
class JsonValueSource final : public JsonSource {
public:
    explicit JsonValueSource(const Json& value) : m_current(&value) { }

    Result<JsonKind, JsonError> peek_kind() override;
    Result<void, JsonError> take_null(std::string_view expected) override;
    Result<bool, JsonError> take_bool(std::string_view expected) override;
    Result<JsonNumber, JsonError> take_number(std::string_view expected) override;
    Result<std::string, JsonError> take_string(std::string_view expected) override;
    Result<Json, JsonError> take_value() override { return *m_current; }
    Result<void, JsonError> skip_value() override { return {}; }
    Result<void, JsonError> enter_object() override;
    Result<bool, JsonError> next_key(std::string& key) override;
    Result<void, JsonError> leave_object() override;
    Result<void, JsonError> enter_array() override;
    Result<bool, JsonError> next_element() override;
    Result<void, JsonError> leave_array() override;
    Result<std::string, JsonError> take_variant_name() override;
    Result<void, JsonError> finish_variant() override;
    JsonError invalid_type(std::string_view expected) override;
    JsonError fail(std::string message) const override { return JsonError {std::move(message)}; }
    const Json* parsed_next() const override { return m_current; }
    bool accepts_positional_records() const override { return false; }

private:
    struct Frame {
        const Json* container;
        Json::const_iterator next;
    };

    const Json* m_current;
    std::vector<Frame> m_frames;
    const Json* m_variant_value = nullptr;
};

} // namespace lk
