/*
 * Presents a ZipReader through the capture archive interface, so code that reads captures needs no
 * knowledge of ZIP or its error type.
 */
#pragma once

#include "importers/captures/capture_archive.h"
#include "importers/zip_reader.h"

namespace lk::importers {

// An opened ZIP archive as the session readers read it.
class ZipCaptureArchive : public captures::CaptureArchive {
public:
    explicit ZipCaptureArchive(const ZipReader& zip) : m_zip(zip) { }
    std::uint64_t entry_count() const override { return m_zip.entry_count(); }
    std::optional<std::string> entry_name(std::uint64_t index) const override;
    std::optional<std::uint64_t> declared_size(std::uint64_t index) const override;
    std::optional<std::string> read(std::uint64_t index, std::uint64_t limit) const override;

private:
    // Borrowed, not owned: the ZipReader must outlive this object.
    const ZipReader& m_zip;
};

} // namespace lk::importers
