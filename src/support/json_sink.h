#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/json.h"

namespace lk {

// Where a typed writer puts its values: compact JSON text appended to a string, or a
// value built in memory. Record, list and field writers are written once against this.
// Calls come in document order: `key` before each member's value, containers closed
// in the order they were opened.
class JsonSink {
public:
    virtual ~JsonSink() = default;

    virtual void begin_object() = 0;
    virtual void key(std::string_view key) = 0;
    virtual void end_object() = 0;
    virtual void begin_array() = 0;
    virtual void end_array() = 0;

    virtual void null() = 0;
    virtual void boolean(bool value) = 0;
    virtual void integer(std::int64_t value) = 0;
    virtual void unsigned_integer(std::uint64_t value) = 0;
    // Not finite gives null.
    virtual void floating(double value) = 0;
    virtual void string(std::string_view text) = 0;
    // A value written whole, as the exact writer writes it.
    virtual void value(const Json& value) = 0;
};

// Compact text with the exact writer's escapes and numbers, appended to `out`.
class JsonTextSink final : public JsonSink {
public:
    explicit JsonTextSink(std::string& out) : m_out(out) {}

    void begin_object() override;
    void key(std::string_view key) override;
    void end_object() override;
    void begin_array() override;
    void end_array() override;
    void null() override;
    void boolean(bool value) override;
    void integer(std::int64_t value) override;
    void unsigned_integer(std::uint64_t value) override;
    void floating(double value) override;
    void string(std::string_view text) override;
    void value(const Json& value) override;

private:
    // The "," before an array's element; a member's comes with its key.
    void before_value();

    std::string& m_out;
    // Per open container: nothing was written in it yet.
    std::vector<bool> m_first;
    bool m_after_key = false;
};

// A value built in memory; `take` gives it once the outermost value is complete.
class JsonValueSink final : public JsonSink {
public:
    void begin_object() override;
    void key(std::string_view key) override;
    void end_object() override;
    void begin_array() override;
    void end_array() override;
    void null() override;
    void boolean(bool value) override;
    void integer(std::int64_t value) override;
    void unsigned_integer(std::uint64_t value) override;
    void floating(double value) override;
    void string(std::string_view text) override;
    void value(const Json& value) override;

    Json take() { return std::move(m_root); }

private:
    // Puts a value where the next one goes and gives its place.
    Json& place(Json value);

    Json m_root;
    // The open containers, innermost last; members of the innermost go in here.
    std::vector<Json*> m_open;
    std::string m_key;
};

} // namespace lk
