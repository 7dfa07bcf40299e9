#pragma once

#include <filesystem>

#include "support/result.h"
#include "support/unique_fd.h"

namespace lk::backup {

// A database copy that holds the user's data (and for a moment the secrets):
// an empty file created 0600 in a new private folder (0700) under the system's
// temporary folder. The copy, its companion files and the folder are removed
// when the owner goes, on every path. The owner holds a flock on the folder, so
// that a folder left by a crash can be told from one in use.
class TempCopy {
public:
    static Result<TempCopy> create();

    TempCopy(TempCopy&& other) noexcept;
    TempCopy& operator=(TempCopy&&) = delete;
    TempCopy(const TempCopy&) = delete;
    TempCopy& operator=(const TempCopy&) = delete;
    ~TempCopy();

    // "larkspire-backup-<uuid>.db" in the private folder.
    const std::filesystem::path& path() const { return m_path; }

private:
    TempCopy(std::filesystem::path dir, std::filesystem::path path, UniqueFd lock)
        : m_dir(std::move(dir)), m_path(std::move(path)), m_lock(std::move(lock))
    {
    }

    std::filesystem::path m_dir;
    std::filesystem::path m_path;
    UniqueFd m_lock;
};

// Removes the file, then its "-wal", "-shm" and "-journal" files; failures are ignored.
void remove_db_files(const std::filesystem::path& path);

// Removes this user's temporary copy folders that no running program holds:
// what a crash left behind, the decrypted vault of a restore among it.
// Answers how many folders went.
std::size_t remove_stale_temp_copies();

} // namespace lk::backup
