/*
 * Adds file helpers to the workspace fixture, so that a test can import a case file, export into
 * the app's own directory and read the result back as text or JSON.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "commands/workspace_fixture.h"

namespace lk::testing {

// A workspace with the exchange collection imported from its Postman file.
class ExportFixture : public WorkspaceFixture {
protected:
    static std::string read_text(const std::filesystem::path& path)
    {
        // Binary mode keeps line endings as they are on disk. A file that cannot be opened gives
        // an empty string.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static std::filesystem::path case_path(const std::string& name)
    {
        // Without the variable the path is relative to the working directory, which must then be
        // the source root.
        const char* source_dir = std::getenv("LARKSPIRE_SOURCE_DIR");
        return std::filesystem::path(source_dir ? source_dir : ".") / "tests/export/cases" / name;
    }

    static Json read_json(const std::filesystem::path& path)
    {
        auto parsed = parse_json(read_text(path));
        EXPECT_TRUE(parsed.ok()) << path;
        // EXPECT_TRUE does not stop the test, so a failed parse goes on with a null document.
        return parsed.ok() ? parsed.value() : Json();
    }

    // Imports the case file and gives the new collection's id.
    std::string import_case(const std::string& name)
    {
        auto answer = ok("import_text", {{"text", read_text(case_path(name))}});
        EXPECT_TRUE(answer.contains("report")) << answer.dump();
        return scalar_text("SELECT id FROM collections ORDER BY created_at DESC LIMIT 1");
    }

    std::string out_path(const std::string& name) const { return (app.dir() / name).string(); }
};

} // namespace lk::testing
