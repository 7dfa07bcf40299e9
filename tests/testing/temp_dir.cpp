/*
 * Creates a uniquely named folder for a test and removes it with its content on destruction.
 */
#include "testing/temp_dir.h"

#include <cstdlib>
#include <stdexcept>

namespace lk::testing {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "larkspire-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so `pattern` holds the real path
    // afterwards.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir()
{
    // With an error code the removal does not throw on a file system error, which in a destructor
    // would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

} // namespace lk::testing
