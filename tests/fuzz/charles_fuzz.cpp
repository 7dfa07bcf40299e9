// A Charles JSON session: any JSON the reader takes converts to capture entries.
#include "fuzz/fuzz_input.h"
#include "importers/captures/charles_reader.h"
#include "support/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto document = lk::parse_json(lk::fuzz::as_text(data, size));
    if (document.ok())
        (void)lk::importers::captures::charles_to_entries(document.value());
    return 0;
}
