// A Fiddler session archive: the sessions in any ZIP the reader opens become capture entries.
#include "fuzz/fuzz_input.h"
#include "importers/captures/saz_reader.h"
#include "importers/zip_capture_archive.h"
#include "importers/zip_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto zip = lk::importers::ZipReader::open(lk::fuzz::as_text(data, size));
    if (zip.ok())
        (void)lk::importers::captures::saz_to_entries(lk::importers::ZipCaptureArchive(zip.value()));
    return 0;
}
