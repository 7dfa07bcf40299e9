/*
 * Writes a backup archive under a temporary name beside its target and renames it into place, so
 * that the target never shows a half-written archive. A note next to the database copy records
 * where the temporary file lies while it is being written. The cleanup functions find leftovers by
 * the form of their names and use a file lock to tell them from files still in use.
 */
#include "backup/backup_archive.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "backup/zip64_writer.h"
#include "support/random.h"
#include "support/unique_fd.h"

namespace lk::backup {

std::filesystem::path part_path(const std::filesystem::path& target)
{
    std::uint8_t random[8];
    fill_random(random, sizeof random);
    std::string name = target.filename().string() + ".";
    for (auto byte : random)
        name += fmt::format("{:02x}", byte);
    // The same folder means the same file system, which the final rename needs: it cannot move a
    // file across file systems.
    return target.parent_path() / (name + std::string(part_suffix));
}

bool is_part_name(std::string_view name)
{
    constexpr std::size_t random_length = 16;
    // The shortest accepted name has 23 characters: one of the target's name, the dot, 16 digits
    // and ".part", as in "a.0123456789abcdef.part". The check also keeps the subtractions below
    // from wrapping around.
    if (!name.ends_with(part_suffix) || name.size() < random_length + 1 + part_suffix.size() + 1)
        return false;
    // In that 23-character name the digits start at index 2 and the dot before them is at index 1.
    auto random = name.substr(name.size() - part_suffix.size() - random_length, random_length);
    return name[name.size() - part_suffix.size() - random_length - 1] == '.' &&
        random.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

bool remove_part_if_stale(const std::filesystem::path& file)
{
    // A symbolic link makes the open fail, and the non-blocking flag keeps a FIFO of that name
    // from stalling it. Type and owner are then read from the open descriptor, so they describe
    // the very file that gets locked.
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info { };
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid())
        return false;
    // Does not wait: a lock held elsewhere means that the file stays. The lock taken here ends
    // when the descriptor closes on return.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return false; // being written
    return ::unlink(file.c_str()) == 0;
}

std::size_t remove_stale_parts(const std::filesystem::path& folder)
{
    std::size_t removed = 0;
    std::error_code error;
    // Uses the error code forms throughout, so a missing or unreadable folder ends the loop
    // without an exception and the count so far is returned.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (is_part_name(it->path().filename().string()) && remove_part_if_stale(it->path()))
            ++removed;
    }
    return removed;
}

// Adds the entries in the order the header gives, the vault only when there is one. The first
// failure ends the work and leaves the removal of the part to the caller.
static VoidResult write_entries(const std::filesystem::path& part, const std::filesystem::path& database_copy,
    const Manifest& manifest, const std::optional<Sealed>& vault)
{
    auto writer = TRY(Zip64Writer::create(part));
    TRY(writer.add_bytes(manifest_entry, pretty_json(manifest_json(manifest))));
    if (vault)
        TRY(writer.add_bytes(vault_entry, pretty_json(sealed_json(*vault))));
    TRY(writer.add_file(database_entry, database_copy));
    return writer.finish();
}

namespace {

// The note of the part being written, beside the database copy, gone with its owner.
class PartNote {
public:
    PartNote(const std::filesystem::path& database_copy, const std::filesystem::path& part)
        : m_path(database_copy.parent_path() / (std::string(part_note_prefix) + part.filename().string()))
    {
        std::error_code error;
        // An absolute path still names the part when a later run starts in another working
        // directory.
        auto absolute = std::filesystem::absolute(part, error).string();
        UniqueFd fd(::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (error || !fd.valid() ||
            ::write(fd.get(), absolute.data(), absolute.size()) != static_cast<ssize_t>(absolute.size()))
            m_path.clear(); // without a note, only this run removes the part
    }
    PartNote(const PartNote&) = delete;
    PartNote& operator=(const PartNote&) = delete;
    ~PartNote()
    {
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }

private:
    std::filesystem::path m_path;
};

} // namespace

VoidResult write_backup_archive(const std::filesystem::path& target, const std::filesystem::path& database_copy,
    const Manifest& manifest, const std::optional<Sealed>& vault)
{
    auto part = part_path(target);
    // The note comes before the part, so a crash at any point while writing leaves a note to find
    // the part by. Being a local object, it goes only when this function returns, after the rename
    // or the removal.
    PartNote note(database_copy, part);
    auto written = write_entries(part, database_copy, manifest, vault);
    if (written.is_error()) {
        ::unlink(part.c_str()); // a failed removal is ignored
        return written;
    }
    // Replaces an existing target in one step: whoever opens it gets the old archive or the whole
    // new one.
    if (std::rename(part.c_str(), target.c_str()) != 0)
        return AppError::from_errno(errno);
    return {};
}

} // namespace lk::backup
