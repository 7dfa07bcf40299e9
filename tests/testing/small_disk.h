#pragma once

#include <cstddef>
#include <filesystem>

#include "testing/temp_dir.h"

namespace lk::testing {

// A tmpfs of a few hundred KiB mounted on a fresh folder, for what a full disk
// does; unmounted when it goes. Mounting needs root: `mounted()` says whether it worked.
class SmallDisk {
public:
    explicit SmallDisk(std::size_t kib = 256);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    const std::filesystem::path& path() const { return m_folder.path(); }
    // Takes every free byte with the file "filler", or gives them back.
    void fill();
    void empty();

private:
    TempDir m_folder;
    bool m_mounted = false;
};

} // namespace lk::testing
