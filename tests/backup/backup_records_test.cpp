/*
 * Checks the readers that stand between an archive and a restore, without starting an app. The
 * first two tests hand JSON text straight to the manifest and sealed-vault readers and look at
 * which texts are accepted. The last one writes a real archive and reads its entries back, to pin
 * down the size limit, the encoding rule and the message for a refusal.
 */
#include <gtest/gtest.h>

#include "backup/archive_reader.h"
#include "backup/backup_records.h"
#include "backup_fixture.h"

namespace lk::backup::test {
namespace {

// The five numbers differ, so a count read into the wrong field would show.
constexpr const char* counts = R"("counts":{"collections":1,"requests":2,"environments":3,"history":4,"cookies":5})";

// Members come without a trailing comma, since one is added before the counts. A case that needs
// bad counts has to build its braces itself.
std::string manifest_with(const std::string& members) { return "{" + members + "," + counts + "}"; }

TEST(ManifestReader, RequiresEveryKeyWithItsTypeAndSkipsOthers)
{
    const std::string base =
        R"("app":"Larkspire","version":"0.8.1","schema":9,"createdAt":1700000000000,"vault":false)";
    struct Case {
        std::string text;
        bool readable;
    };
    // The schema must be written as an integer that fits 64 signed bits: 9.0 is refused although
    // it is whole, and 9223372036854775808 is one more than the largest value. The range is not
    // judged here, so -4 and a creation time of 0 pass.
    const Case cases[] = {
        {manifest_with(base), true},
        {"  " + manifest_with(base + R"(,"extra":{"any":[1,2]})") + "\n", true},
        {manifest_with(R"("app":"Larkspire","version":"0.8.1","schema":-4,"createdAt":0,"vault":true)"), true},
        {manifest_with(base + R"(,"app":"Larkspire")"), false}, // a key twice
        {manifest_with(base) + " x", false}, // text after the object
        {manifest_with(R"("app":"Larkspire","version":"0.8.1","schema":9.0,"createdAt":1,"vault":false)"), false},
        {manifest_with(
             R"("app":"Larkspire","version":"0.8.1","schema":9223372036854775808,"createdAt":1,"vault":false)"),
            false},
        {manifest_with(R"("app":"Larkspire","version":"0.8.1","schema":9,"createdAt":1,"vault":"false")"), false},
        {manifest_with(R"("app":"Larkspire","version":"0.8.1","schema":9,"vault":false)"), false},
        {"{" + base + R"(,"counts":{"collections":1,"requests":2,"environments":3,"history":4}})", false},
        {"[]", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_manifest(c.text).has_value(), c.readable) << c.text;

    auto manifest = read_manifest(manifest_with(base)).value();
    EXPECT_EQ(manifest.schema, 9);
    EXPECT_EQ(manifest.created_at, 1700000000000);
    EXPECT_EQ(manifest.counts.cookies, 5);
    // Writing the manifest out again pins the key order and the two-space indent as well as the
    // values.
    EXPECT_EQ(pretty_json(manifest_json(manifest)),
        "{\n"
        "  \"app\": \"Larkspire\",\n"
        "  \"version\": \"0.8.1\",\n"
        "  \"schema\": 9,\n"
        "  \"createdAt\": 1700000000000,\n"
        "  \"vault\": false,\n"
        "  \"counts\": {\n"
        "    \"collections\": 1,\n"
        "    \"requests\": 2,\n"
        "    \"environments\": 3,\n"
        "    \"history\": 4,\n"
        "    \"cookies\": 5\n"
        "  }\n"
        "}");
}

TEST(SealedReader, RoundsMustFitAnUnsigned32BitNumber)
{
    // Rounds are inserted as raw JSON, so a case can pass a number or a quoted string. The unknown
    // member "x" shows that extra keys are tolerated.
    auto sealed = [](const std::string& rounds) {
        return R"({"kdf":"pbkdf2-sha256","rounds":)" + rounds +
            R"(,"salt":"AAAAAAAAAAAAAAAAAAAAAA==","cipher":"aes-256-gcm","nonce":"AAAAAAAAAAAAAAAA","data":"","x":null})";
    };
    EXPECT_EQ(read_sealed(sealed("600000"))->rounds, 600000u);
    // 4294967295 is 2^32 - 1, the largest value that fits; the next line goes one higher and must
    // be refused rather than wrap to 0.
    EXPECT_EQ(read_sealed(sealed("4294967295"))->rounds, 4294967295u);
    EXPECT_FALSE(read_sealed(sealed("4294967296")));
    EXPECT_FALSE(read_sealed(sealed("-1")));
    EXPECT_FALSE(read_sealed(sealed("\"600000\"")));
}

TEST(ArchiveText, IsAtMostOneMebibyteAndMustBeUtf8)
{
    testing::TempDir dir;
    std::string padded = manifest_with(R"("app":"Larkspire","version":"0.8.1","schema":9,"createdAt":1,"vault":false)");
    // Drops the closing brace and adds a member of 1048576 letters, so the text is too long but
    // still valid JSON.
    std::string big = padded.substr(0, padded.size() - 1) + R"(,"pad":")" + std::string(1 << 20, 'p') + "\"}";
    // The padding brings this text to the limit plus one byte, and the next one to exactly the
    // limit, which is still accepted.
    std::string blanks = padded + std::string(manifest_read_limit - padded.size() + 1, ' ');
    std::string at_limit = padded + std::string(manifest_read_limit - padded.size(), ' ');
    write_zip(dir / "a.zip",
        {{"small.json", padded}, {"big.json", big}, {"blanks.json", blanks}, {"limit.json", at_limit},
            {"latin1.json", "{\"a\":\"\xe9\"}"}});
    auto archive = BackupArchive::open(dir / "a.zip", Lang::En).release_value();
    EXPECT_EQ(archive.read_text("small.json", manifest_read_limit).value(), padded);
    EXPECT_EQ(archive.read_text("limit.json", manifest_read_limit).value(), at_limit);
    // Measured before anything is trimmed: trailing blanks count.
    for (const char* name : {"big.json", "blanks.json"})
        EXPECT_EQ(
            archive.read_text(name, manifest_read_limit).error().display(), "This file is not a Larkspire backup.")
            << name;
    // A lone 0xE9 byte is a letter in Latin-1, but in UTF-8 it opens a three-byte sequence, and
    // the quote after it cannot continue one.
    EXPECT_EQ(archive.read_text("latin1.json", manifest_read_limit).error().display(),
        "This file is not a Larkspire backup.");
    EXPECT_EQ(archive.read_text("missing.json", manifest_read_limit).error().display(),
        "This file is not a Larkspire backup.");
}

} // namespace
} // namespace lk::backup::test
