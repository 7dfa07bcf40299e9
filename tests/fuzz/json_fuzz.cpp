// JSON text: the reader answers a document or an error, and what it read writes back
// as text it reads again to the same document.
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "support/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto parsed = lk::parse_json(lk::fuzz::as_text(data, size));
    if (parsed.is_error())
        return 0;
    auto again = lk::parse_json(lk::write_json(parsed.value()));
    if (again.is_error() || again.value() != parsed.value())
        std::abort();
    return 0;
}
