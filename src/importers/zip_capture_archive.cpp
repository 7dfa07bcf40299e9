/*
 * Forwards each query to the ZipReader and turns its errors into nullopt, so callers learn that an
 * entry failed but not why.
 */
#include "importers/zip_capture_archive.h"

namespace lk::importers {

std::optional<std::string> ZipCaptureArchive::entry_name(std::uint64_t index) const
{
    auto raw = m_zip.raw_name(index);
    // Decoded here, so callers get UTF-8 names whatever bytes the archive stores.
    return raw.ok() ? std::optional(decode_entry_name(raw.value())) : std::nullopt;
}

std::optional<std::uint64_t> ZipCaptureArchive::declared_size(std::uint64_t index) const
{
    auto size = m_zip.declared_size(index);
    return size.ok() ? std::optional(size.value()) : std::nullopt;
}

std::optional<std::string> ZipCaptureArchive::read(std::uint64_t index, std::uint64_t limit) const
{
    auto bytes = m_zip.read(index, limit);
    return bytes.ok() ? std::optional(bytes.release_value()) : std::nullopt;
}

} // namespace lk::importers
