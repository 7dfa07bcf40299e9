/*
 * Reads backup archives through libzip: opens one, looks entries up by name, and either loads an
 * entry as text or streams it to a file. Opening separates a file that the system cannot open from
 * one that is no ZIP archive. Both ways of reading take the declared size first and then count the
 * bytes that really come out, since the archive itself supplies that size. The open handle and the
 * language of the error texts are shared by all the methods.
 */
#include "backup/archive_reader.h"

#include <cerrno>
#include <optional>
#include <fcntl.h>
#include <unistd.h>

#include <zip.h>

#include "backup/backup_messages.h"
#include "backup/backup_records.h"
#include "support/unique_fd.h"

namespace lk::backup {

namespace {

// Lets a unique_ptr close the entry on every return path. The result of closing is dropped, as
// read faults already show in zip_fread.
struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

std::string archive_error_text(zip_t* archive)
{
    const char* text = zip_strerror(archive);
    return text ? text : "unknown error";
}

// The uncompressed size the entry declares; none when it declares none.
std::optional<zip_uint64_t> declared_size(zip_t* archive, zip_uint64_t index)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    // A successful call does not mean that the size is known: libzip flags each field it filled
    // in, and the size counts only with its flag set.
    if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return std::nullopt;
    return stat.size;
}

} // namespace

// Closes the archive without writing anything back. It is defined here because the header only
// forward-declares the libzip type.
void BackupArchive::Discard::operator()(zip* archive) const { zip_discard(archive); }

Result<BackupArchive> BackupArchive::open(const std::filesystem::path& path, Lang lang)
{
    // The file is opened here and not by libzip, so that a missing file or a denied permission
    // keeps the system's own error.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return AppError::from_errno(errno);
    int error = 0;
    // NOTE: no ZIP_CHECKCONS: libzip then refuses valid archives with data descriptors (bit 3) whose
    // local headers keep a size. The central directory decides; reads check each entry's CRC and size.
    zip_t* archive = zip_fdopen(fd.get(), ZIP_RDONLY, &error);
    if (!archive)
        return not_a_backup_error(lang);
    // libzip owns the descriptor once it has opened the archive.
    fd.release();
    return BackupArchive(archive, lang);
}

bool BackupArchive::has_entry(std::string_view name) const
{
    // The raw flag compares the stored name bytes without converting their encoding. The view is
    // copied because libzip needs a terminated string; an absent name gives -1.
    return zip_name_locate(m_archive.get(), std::string(name).c_str(), ZIP_FL_ENC_RAW) >= 0;
}

Result<std::string> BackupArchive::read_text(std::string_view name, std::size_t limit) const
{
    zip_int64_t index = zip_name_locate(m_archive.get(), std::string(name).c_str(), ZIP_FL_ENC_RAW);
    if (index < 0)
        return not_a_backup_error(m_lang);
    auto size = declared_size(m_archive.get(), static_cast<zip_uint64_t>(index));
    // Refuses an oversized entry by its declaration alone. The loop below still counts, because
    // the declaration may be lower than the real content.
    if (!size || *size > limit)
        return not_a_backup_error(m_lang);
    Entry entry(zip_fopen_index(m_archive.get(), static_cast<zip_uint64_t>(index), 0));
    if (!entry)
        return not_a_backup_error(m_lang);
    std::string text;
    char buffer[65536];
    // One byte past the limit tells an entry that holds more than it may.
    while (text.size() <= limit) {
        // With a limit of 1048576, sixteen full reads of 65536 bytes reach the limit, and the next
        // one asks for a single byte. Getting it makes 1048577 and the entry is refused; getting 0
        // means that it fits exactly.
        std::size_t want = std::min(sizeof buffer, limit + 1 - text.size());
        zip_int64_t got = zip_fread(entry.get(), buffer, want);
        if (got < 0)
            return not_a_backup_error(m_lang);
        if (got == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    if (text.size() > limit)
        return not_a_backup_error(m_lang);
    if (!is_valid_utf8(text))
        return not_a_backup_error(m_lang);
    return text;
}

VoidResult BackupArchive::extract_to(std::string_view name, const std::filesystem::path& target) const
{
    std::string entry_name(name);
    zip_int64_t index = zip_name_locate(m_archive.get(), entry_name.c_str(), ZIP_FL_ENC_RAW);
    if (index < 0)
        return AppError::msg(archive_error_text(m_archive.get()));
    auto size = declared_size(m_archive.get(), static_cast<zip_uint64_t>(index));
    // Without a declared size there would be no bound for the loop below, so the entry counts as
    // damaged.
    if (!size)
        return damaged_backup_error(m_lang);
    Entry entry(zip_fopen_index(m_archive.get(), static_cast<zip_uint64_t>(index), 0));
    if (!entry)
        return AppError::msg(archive_error_text(m_archive.get()));
    // Opened only after the entry itself has opened, so a missing entry does not truncate an
    // existing target. A failure from here on leaves a partly written file, which the caller has
    // to deal with. The mode 0600 applies only when the file is created.
    UniqueFd fd(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!fd.valid())
        return AppError::from_errno(errno);
    char buffer[65536];
    zip_uint64_t total = 0;
    for (;;) {
        // Reading goes on until 0 comes back, since the CRC can be judged only once the whole
        // entry has been read.
        zip_int64_t got = zip_fread(entry.get(), buffer, sizeof buffer);
        if (got < 0) // a bad CRC or deflate stream
            return damaged_backup_error(m_lang);
        if (got == 0)
            break;
        total += static_cast<zip_uint64_t>(got);
        // Checked before writing, so no chunk that passes the declared size reaches the file. For
        // 100000 declared bytes, chunks of 65536 and 34464 are accepted, and one more byte makes
        // the entry damaged.
        if (total > *size)
            return damaged_backup_error(m_lang);
        std::string_view rest(buffer, static_cast<std::size_t>(got));
        // A write may take only part of the chunk: after 40000 of 65536 bytes, the remaining 25536
        // are offered again. An interrupted write is repeated with nothing removed.
        while (!rest.empty()) {
            ssize_t written = ::write(fd.get(), rest.data(), rest.size());
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                return AppError::from_errno(errno);
            }
            rest.remove_prefix(static_cast<std::size_t>(written));
        }
    }
    // Closed explicitly because some file systems report a failed write only at this point, and a
    // destructor could not pass that on.
    if (!fd.close())
        return AppError::from_errno(errno);
    return {};
}

} // namespace lk::backup
