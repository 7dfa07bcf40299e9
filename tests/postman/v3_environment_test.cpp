/*
 * Covers environments on their way between YAML files and the database, together with the file
 * helpers for hashing, comparing paths and pruning folders. The read tests work on text alone and
 * check the resulting JSON and notes. The write test uses the store fixture and writes one
 * environment twice, first without and then with a kept YAML text, to show what the kept text
 * changes.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "db/environment_store.h"
#include "db/postman_raw_store.h"
#include "db/store_fixture.h"
#include "postman/v3_environment.h"
#include "yaml/yaml_loader.h"

namespace lk::postman {
namespace {

TEST(V3EnvironmentRead, NamesValuesAndSecrets)
{
    // The file has no "name", so the name comes from the file name without its suffix. "~" becomes
    // empty text while the quoted 'null' stays a word. The type SECRET in capitals is not
    // recognised, yet secret: 'TRUE' is, and the entry 5 is dropped from the values but stays in
    // the kept YAML text.
    auto read = read_environment_yaml("envs/Staging.environment.yaml",
        "values:\n  - {key: a, value: ~, type: SECRET, enabled: yes}\n  - {key: b, value: 'null', secret: 'TRUE', "
        "enabled: false}\n"
        "  - 5\n");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(write_json(*read),
        R"({"name":"Staging","values":[{"key":"a","value":"","type":"default","enabled":true},)"
        R"({"key":"b","value":"null","type":"secret","enabled":false}],"_postman_variable_scope":"environment",)"
        R"("_postman_v3":{"file":"envs/Staging.environment.yaml","yaml":"values:\n  - {key: a, value: ~, type: SECRET, enabled: yes}\n  - {key: b, value: 'null', secret: 'TRUE', enabled: false}\n  - 5\n"}})");
    EXPECT_EQ(read_environment_yaml("x.globals.yaml", "values: {a: 1}\n").value()["name"], "x");
    // Any YAML file may be offered here, so one that declares another kind, or whose values are
    // neither a list nor a mapping, gives no environment.
    EXPECT_FALSE(read_environment_yaml("c.yaml", "$kind: collection\nvalues: []\n").has_value());
    EXPECT_FALSE(read_environment_yaml("c.yaml", "values: text\n").has_value());
}

TEST(V3EnvironmentRead, MappingValuesAndVaultAreNoted)
{
    // The unknown key "extra" gives the first note and the "values" field the second; the order is
    // part of the check.
    V3Notes notes;
    auto loaded = yaml::load_yaml("name: E\nextra: 1\nvalues:\n  a: [1, 2]\n");
    read_v3_environment("E.environment.yaml", "", loaded.value(), EnvironmentScope::Globals, notes);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].kind, V3NoteKind::UnknownKeys);
    EXPECT_EQ(notes[1].field, "values");
}

class V3EnvironmentWrite : public testing::StoreFixture { };

TEST_F(V3EnvironmentWrite, SecretsNeverLeaveAndKeptFormsStay)
{
    // Three variables for both writings below: a secret, a plain one, and a disabled one that the
    // kept file will still call secret.
    exec("INSERT INTO environments (id, name, is_global, sort, variables, created_at, updated_at) VALUES ('e', 'Prod', "
         "0, 0, "
         "'[{\"key\":\"token\",\"value\":\"hidden\",\"enabled\":true,\"secret\":true},"
         "{\"key\":\"host\",\"value\":\"x\",\"enabled\":true,\"secret\":false},"
         "{\"key\":\"was\",\"value\":\"plain now\",\"enabled\":false,\"secret\":false}]', 1, 1)");
    auto fresh = write_v3_environment(connection(), "e");
    ASSERT_TRUE(fresh.ok());
    EXPECT_EQ(fresh.value().first, "Prod.environment.yaml");
    // The secret is written with its type and without a value line, so "hidden" appears nowhere in
    // the text.
    EXPECT_EQ(fresh.value().second,
        "name: Prod\nvalues:\n  - key: token\n    enabled: true\n    type: secret\n"
        "  - key: host\n    value: x\n    enabled: true\n  - key: was\n    value: plain now\n"
        "    enabled: false\n");

    // A kept file that has drifted from the row: other indentation, additional keys, an outdated
    // secret mark on "was", and an entry "gone" that no longer has a variable.
    Json raw = {{"_postman_v3",
        {{"file", "dir/prod-file.environment.yaml"},
            {"yaml",
                "id: 9\nname: Prod\nvalues:\n- key: token\n  value: 'kept'\n  secret: true\n"
                "- key: host\n  value: x\n  type: default\n  own: 1\n- key: was\n  type: secret\n"
                "- key: gone\n"}}}};
    ASSERT_TRUE(db::set_postman_raw(connection(), db::RawTable::Environments, "e", write_json(raw)).ok());
    auto kept = write_v3_environment(connection(), "e");
    ASSERT_TRUE(kept.ok());
    // The file name comes from the kept path, without its folder, and no longer from the
    // environment's name.
    EXPECT_EQ(kept.value().first, "prod-file.environment.yaml");
    // Kept entries are changed as little as possible: token keeps the file's own 'kept' and not
    // the stored "hidden", and host keeps "own". "was" loses its secret type and gains its value
    // and state, and "gone" is left out.
    EXPECT_EQ(kept.value().second,
        "id: 9\nname: Prod\nvalues:\n  - key: token\n    value: 'kept'\n    secret: true\n"
        "  - key: host\n    value: x\n    type: default\n    own: 1\n"
        "  - key: was\n    value: plain now\n    enabled: false\n");
}

TEST(V3FileHelpers, HashCaseAndPruning)
{
    testing::TempDir dir;
    std::ofstream(dir / "empty") << "";
    // An empty file still has a hash, the start value of 64-bit FNV, as no byte is mixed in. A
    // missing file has none, so the two cannot be confused.
    EXPECT_EQ(file_fnv_hash(dir / "empty"), 0xcbf29ce484222325ull);
    EXPECT_EQ(file_fnv_hash(dir / "missing"), std::nullopt);
    // Needs full Unicode case folding: İ folds to an i followed by a combining dot, which is why a
    // plain i does not match it, and a capital sigma equals the small one used at the end of a
    // word.
    EXPECT_TRUE(paths_equal_ignore_case("/A/İ/ΟΔΟΣ", "/a/i\u0307/οδος"));
    EXPECT_FALSE(paths_equal_ignore_case("/a/İ", "/a/i"));

    std::filesystem::create_directories(dir / "root/a/b/c");
    std::ofstream(dir / "root/a/keep.txt") << "x";
    std::ofstream(dir / "root/a/b/.DS_Store") << "x";
    EXPECT_TRUE(dir_is_empty(dir / "root/a/b/c"));
    // A folder that does not exist does not count as empty.
    EXPECT_FALSE(dir_is_empty(dir / "root/nowhere"));
    // The file named here was never created; only its path matters. Going up from its folder, c is
    // empty and goes, then b goes too because .DS_Store does not count as content, and a stays
    // because of keep.txt.
    prune_empty_dirs(dir / "root", dir / "root/a/b/c/file.yaml");
    EXPECT_FALSE(std::filesystem::exists(dir / "root/a/b"));
    EXPECT_TRUE(std::filesystem::exists(dir / "root/a/keep.txt"));
    std::filesystem::create_directories(dir / "root/x");
    prune_empty_dirs(dir / "root", dir / "root/x/file.yaml");
    EXPECT_FALSE(std::filesystem::exists(dir / "root/x"));
    EXPECT_TRUE(std::filesystem::exists(dir / "root"));
}

} // namespace
} // namespace lk::postman
