#include "backup/backup_archive.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

#include "backup/zip64_writer.h"

namespace lk::backup {

static std::filesystem::path part_path(const std::filesystem::path& target)
{
    std::string name = target.filename().string() + ".part";
    return target.parent_path() / name;
}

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

VoidResult write_backup_archive(const std::filesystem::path& target, const std::filesystem::path& database_copy,
    const Manifest& manifest, const std::optional<Sealed>& vault)
{
    auto part = part_path(target);
    auto written = write_entries(part, database_copy, manifest, vault);
    if (written.is_error()) {
        ::unlink(part.c_str()); // a failed removal is ignored
        return written;
    }
    if (std::rename(part.c_str(), target.c_str()) != 0)
        return AppError::from_errno(errno);
    return {};
}

} // namespace lk::backup
