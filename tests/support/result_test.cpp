/*
 * Checks small support pieces by their results: how an error travels through nested `TRY` calls,
 * the two text forms of an `AppError`, strict Base64 and the shape of version 4 UUIDs. `half` and
 * `quarter` exist to give `TRY` a chain that can fail at either step.
 */
#include <gtest/gtest.h>

#include "support/base64.h"
#include "support/result.h"
#include "support/uuid.h"

namespace lk {
namespace {

Result<int> half(int n)
{
    if (n % 2)
        return AppError::msg("odd");
    return n / 2;
}

Result<int> quarter(int n)
{
    int h = TRY(half(n));
    return TRY(half(h));
}

TEST(Result, TryReturnsTheFirstError)
{
    EXPECT_EQ(quarter(8).value(), 2);
    // Halving 6 gives 3, which is odd, so it is the second `TRY` in `quarter` that returns the
    // error.
    auto failed = quarter(6);
    ASSERT_TRUE(failed.is_error());
    EXPECT_EQ(failed.error().display(), "odd");
}

TEST(AppError, DisplayAndDebugForms)
{
    struct Case {
        AppError error;
        const char* display;
        const char* debug;
    };
    const Case cases[] = {
        {AppError::db("no such table: x"), "Database error: no such table: x", "Db(\"no such table: x\")"},
        {AppError::json("expected value"), "Invalid JSON: expected value", "Json(\"expected value\")"},
        {AppError::not_found("item 7"), "Not found: item 7", "NotFound(\"item 7\")"},
        {AppError::msg("say \"hi\"\n"), "say \"hi\"\n", "Msg(\"say \\\"hi\\\"\\n\")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.display(), c.display);
        EXPECT_EQ(c.error.debug(), c.debug);
    }
}

TEST(Base64, RoundTripsAndRejectsLooseForms)
{
    const char* samples[] = {"", "f", "fo", "foo", "foob", "fooba", "foobar"};
    const char* encoded[] = {"", "Zg==", "Zm8=", "Zm9v", "Zm9vYg==", "Zm9vYmE=", "Zm9vYmFy"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(base64_encode(std::string_view(samples[i])), encoded[i]);
        EXPECT_EQ(base64_decode(encoded[i]), std::string(samples[i]));
    }
    // Padding must be complete and last, and unused bits must be zero: "Zh==" decodes to one byte,
    // but its "h" has a bit set beyond it.
    for (const char* bad : {"Zg", "Zg=", "Zh==", "Zm9v\n", "Zm=v", "Z===", "Zg==Zg==", "Zm9*"})
        EXPECT_FALSE(base64_decode(bad).has_value()) << bad;
}

TEST(Uuid, VersionFourForms)
{
    auto id = new_uuid_v4();
    ASSERT_EQ(id.size(), 36u);
    // In the 8-4-4-4-12 form index 14 is the version digit and index 19 the variant, whose top
    // bits 10 leave 8, 9, a or b.
    EXPECT_EQ(id[14], '4');
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos);
    EXPECT_EQ(id[8], '-');
    auto simple = new_uuid_v4_simple();
    ASSERT_EQ(simple.size(), 32u);
    EXPECT_EQ(simple.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(new_uuid_v4(), new_uuid_v4());
}

} // namespace
} // namespace lk
