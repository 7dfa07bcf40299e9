// A .http file: the parser makes a collection and notes of whatever it is given.
#include "fuzz/fuzz_input.h"
#include "importers/http_file/http_file_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<lk::importers::http_file::HttpFileSource> sources;
    sources.push_back({{}, std::string(lk::fuzz::as_text(data, size)), std::nullopt});
    (void)lk::importers::http_file::parse_http_file(std::move(sources), "fuzz");
    return 0;
}
