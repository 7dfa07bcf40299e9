// A HAR document: any JSON the reader takes converts to a collection.
#include "fuzz/fuzz_input.h"
#include "importers/har/har_to_postman.h"
#include "support/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto document = lk::parse_json(lk::fuzz::as_text(data, size));
    if (document.ok())
        (void)lk::importers::har::har_to_postman(document.value(), "fuzz");
    return 0;
}
