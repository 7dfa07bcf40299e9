/*
 * Decides whether two JSON values, or two body texts, count as the same. Texts go through a cheap
 * trimmed comparison first and are parsed only when that fails; the parsed values are then
 * compared by recursion through arrays and objects. Numbers are settled before types are compared,
 * because one integer can be held under two different types.
 */
#include "db/json_equal.h"

#include "db/key_text.h"

namespace lk::db {

namespace {

bool is_integer(const Json& value) { return value.is_number_integer(); } // signed or unsigned

bool integers_equal(const Json& a, const Json& b)
{
    if (a.is_number_unsigned() && b.is_number_unsigned())
        return a.get<std::uint64_t>() == b.get<std::uint64_t>();
    if (!a.is_number_unsigned() && !b.is_number_unsigned())
        return a.get<std::int64_t>() == b.get<std::int64_t>();
    // One value is signed and one unsigned here. The sign test must come before the cast: -1 cast
    // to 64 unsigned bits would equal 18446744073709551615.
    const Json& unsigned_value = a.is_number_unsigned() ? a : b;
    const Json& signed_value = a.is_number_unsigned() ? b : a;
    auto s = signed_value.get<std::int64_t>();
    return s >= 0 && static_cast<std::uint64_t>(s) == unsigned_value.get<std::uint64_t>();
}

} // namespace

bool json_values_equal(const Json& a, const Json& b)
{
    if (a.is_number() && b.is_number()) {
        if (is_integer(a) != is_integer(b))
            return false;
        if (is_integer(a))
            return integers_equal(a, b);
        return a.get<double>() == b.get<double>();
    }
    // Must stay below the number branch: a signed 5 and an unsigned 5 have different types but are
    // equal.
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case Json::value_t::null: return true;
    case Json::value_t::boolean: return a.get<bool>() == b.get<bool>();
    case Json::value_t::string: return a.get_ref<const std::string&>() == b.get_ref<const std::string&>();
    case Json::value_t::array: {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!json_values_equal(a[i], b[i]))
                return false;
        return true;
    }
    case Json::value_t::object: {
        if (a.size() != b.size())
            return false;
        // Keys are unique and the sizes match, so finding each member of a in b is enough; b needs
        // no walk of its own.
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto other = b.find(it.key());
            if (other == b.end() || !json_values_equal(it.value(), *other))
                return false;
        }
        return true;
    }
    case Json::value_t::binary: return a.get_binary() == b.get_binary();
    default: return false;
    }
}

bool text_bodies_equal(std::string_view a, std::string_view b)
{
    auto trimmed_a = trim_unicode_space(a);
    auto trimmed_b = trim_unicode_space(b);
    // Also the only way in which texts that are not JSON can be equal.
    if (trimmed_a == trimmed_b)
        return true;
    auto value_a = parse_json(a);
    if (value_a.is_error())
        return false;
    auto value_b = parse_json(b);
    if (value_b.is_error())
        return false;
    return json_values_equal(value_a.value(), value_b.value());
}

} // namespace lk::db
