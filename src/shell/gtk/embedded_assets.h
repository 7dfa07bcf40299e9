#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace lk::shell::gtk {

// One file of the built page as it is stored in the executable.
struct EmbeddedAsset {
    std::string_view path; // absolute, e.g. "/index.html"
    std::span<const unsigned char> compressed; // brotli
    std::size_t size; // decompressed
};

// The content-security hash of an inline script of one page.
struct InlineScriptHash {
    std::string_view page;
    std::string_view hash;
};

// Generated at build time from the built page. Assets are sorted by path and
// script hashes by their text.
std::span<const EmbeddedAsset> embedded_assets();
std::span<const std::string_view> embedded_script_hashes();
std::span<const InlineScriptHash> embedded_inline_hashes();

} // namespace lk::shell::gtk
