#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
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

enum class JsonContainer { Object, Array };

// A sink over one output. An output opens and closes containers, takes keys and puts
// scalars (null as nullptr, booleans, 64-bit integers, doubles, texts, whole values).
template <typename Output>
class JsonSinkOver final : public JsonSink {
public:
    template <typename... Args>
    explicit JsonSinkOver(Args&&... args) : m_output(std::forward<Args>(args)...)
    {
    }

    void begin_object() override { m_output.open(JsonContainer::Object); }
    void key(std::string_view key) override { m_output.key(key); }
    void end_object() override { m_output.close(JsonContainer::Object); }
    void begin_array() override { m_output.open(JsonContainer::Array); }
    void end_array() override { m_output.close(JsonContainer::Array); }
    void null() override { m_output.put(nullptr); }
    void boolean(bool value) override { m_output.put(value); }
    void integer(std::int64_t value) override { m_output.put(value); }
    void unsigned_integer(std::uint64_t value) override { m_output.put(value); }
    void floating(double value) override { m_output.put(value); }
    void string(std::string_view text) override { m_output.put(text); }
    void value(const Json& value) override { m_output.put(value); }

    // The value built, once the outermost value is complete (outputs that build one).
    auto take() { return m_output.take(); }

private:
    Output m_output;
};

namespace json_sink_detail {

void append_scalar(std::string& out, std::nullptr_t);
void append_scalar(std::string& out, bool value);
void append_scalar(std::string& out, std::int64_t value);
void append_scalar(std::string& out, std::uint64_t value);
void append_scalar(std::string& out, double value);
void append_scalar(std::string& out, std::string_view text);
void append_scalar(std::string& out, const Json& value);

} // namespace json_sink_detail

// Compact text with the exact writer's escapes and numbers, appended to `out`.
class JsonTextOutput {
public:
    explicit JsonTextOutput(std::string& out) : m_out(out) { }

    void open(JsonContainer container);
    void key(std::string_view key);
    void close(JsonContainer container);

    template <typename Scalar>
    void put(const Scalar& value)
    {
        before_value();
        json_sink_detail::append_scalar(m_out, value);
    }

private:
    // The "," before an array's element; a member's comes with its key.
    void before_value();

    std::string& m_out;
    // Per open container: nothing was written in it yet.
    std::vector<bool> m_first;
    bool m_after_key = false;
};

// A value built in memory.
class JsonValueOutput {
public:
    void open(JsonContainer container);
    void key(std::string_view key) { m_key.assign(key); }
    void close(JsonContainer) { m_open.pop_back(); }

    template <typename Scalar>
    void put(const Scalar& value)
    {
        if constexpr (std::is_same_v<Scalar, double>)
            place(std::isfinite(value) ? Json(value) : Json());
        else
            place(Json(value));
    }

    Json take() { return std::move(m_root); }

private:
    // Puts a value where the next one goes and gives its place.
    Json& place(Json value);

    Json m_root;
    // The open containers, innermost last; members of the innermost go in here.
    std::vector<Json*> m_open;
    std::string m_key;
};

using JsonTextSink = JsonSinkOver<JsonTextOutput>;
using JsonValueSink = JsonSinkOver<JsonValueOutput>;

} // namespace lk
