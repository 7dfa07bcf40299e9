// A ZIP archive: every entry's name and bytes are read within a bound, or refused.
#include "fuzz/fuzz_input.h"
#include "importers/zip_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto zip = lk::importers::ZipReader::open(lk::fuzz::as_text(data, size));
    if (zip.is_error())
        return 0;
    for (std::uint64_t index = 0; index < zip.value().entry_count() && index < 64; ++index) {
        auto name = zip.value().raw_name(index);
        if (name.ok())
            (void)lk::importers::decode_entry_name(name.value());
        (void)zip.value().declared_size(index);
        (void)zip.value().read(index, 1u << 20);
    }
    return 0;
}
