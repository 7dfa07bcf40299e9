/*
 * Pins the exact JSON text that the load-test writers give when optional members are filled in;
 * whole strings are compared, so a moved member or another number format fails.
 */
#include <gtest/gtest.h>

#include "load/crew_lines.h"
#include "load/run_stats.h"

namespace lk::load {
namespace {

// The optional members the other tests leave out, each present, in their written order.
TEST(WrittenForms, OptionalMembersStandInTheirPlaceWhenPresent)
{
    EXPECT_EQ(end_json({"errors", "Too many errors", 2.5, "disk full"}),
        R"({"kind":"end","reason":"errors","message":"Too many errors","seconds":2.5,"saveError":"disk full"})");
    ErrorEntry entry {.request = 1,
        .kind = "check",
        .status = 200,
        .check = 3,
        .actual = "say \"no\"",
        .reason = "not equal",
        .message = "m",
        .count = 2,
        .first = 1.5};
    std::string written;
    // The string starts empty, so the comparison covers everything the call adds, including the
    // backslashes that the quotes in the actual value need.
    append_error_entry_json(written, entry, std::nullopt);
    EXPECT_EQ(written,
        R"({"request":1,"kind":"check","status":200,"check":3,"actual":"say \"no\"",)"
        R"("reason":"not equal","message":"m","count":2,"first":1.5})");
    const char* lines[] {
        R"({"S":{"r":4,"at":0.5,"a":{"s":200,"ms":1.0,"p":[0.0,0.0,0.0,1.0,0.0],"n":7,)"
        R"("x":{"k":"check","c":2,"a":"7","r":"not equal"}}}})",
        R"({"E":{"reason":"failed","message":"A crew of the load test got no job"}})",
    };
    // Decoding a line and writing it again must give the same bytes; ASSERT_TRUE ends the test
    // before an empty result would be dereferenced.
    for (const char* line : lines) {
        auto says = decode_crew_line(line);
        ASSERT_TRUE(says) << line;
        EXPECT_EQ(crew_line(*says), line);
    }
}

} // namespace
} // namespace lk::load
