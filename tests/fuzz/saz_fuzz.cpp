// A Fiddler session archive: the sessions in any ZIP the reader opens become capture entries.
#include "fuzz/fuzz_input.h"
#include "importers/captures/capture_archive.h"
#include "importers/captures/saz_reader.h"
#include "importers/zip_reader.h"

namespace {

using lk::importers::ZipReader;

class FuzzedArchive : public lk::importers::captures::CaptureArchive {
public:
    explicit FuzzedArchive(const ZipReader& zip) : m_zip(zip) { }
    std::uint64_t entry_count() const override { return m_zip.entry_count(); }
    std::optional<std::string> entry_name(std::uint64_t index) const override
    {
        auto raw = m_zip.raw_name(index);
        return raw.ok() ? std::optional(lk::importers::decode_entry_name(raw.value())) : std::nullopt;
    }
    std::optional<std::uint64_t> declared_size(std::uint64_t index) const override
    {
        auto size = m_zip.declared_size(index);
        return size.ok() ? std::optional(size.value()) : std::nullopt;
    }
    std::optional<std::string> read(std::uint64_t index, std::uint64_t limit) const override
    {
        auto bytes = m_zip.read(index, limit);
        return bytes.ok() ? std::optional(bytes.release_value()) : std::nullopt;
    }

private:
    const ZipReader& m_zip;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto zip = ZipReader::open(lk::fuzz::as_text(data, size));
    if (zip.ok())
        (void)lk::importers::captures::saz_to_entries(FuzzedArchive(zip.value()));
    return 0;
}
