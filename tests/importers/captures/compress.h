/*
 * Compresses test data in one call with zlib, in the wrapper that the window bits select.
 */
#pragma once

#include <string>
#include <string_view>

#include <zlib.h>

namespace lk::testing {

// The bytes deflated: 15 + 16 gives gzip, 15 zlib, -15 raw deflate.
inline std::string compress_bytes(std::string_view data, int window_bits)
{
    z_stream z {};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
    // The buffer holds the worst case, so one deflate call with Z_FINISH can complete the stream;
    // the unused tail is cut off afterwards.
    std::string out(deflateBound(&z, data.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

} // namespace lk::testing
