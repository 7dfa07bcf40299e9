/*
 * Decompresses a complete gzip, zlib or raw deflate buffer in steps of 64 KiB. The stream object
 * ties zlib's state to the scope, so each early return releases it.
 */
#include "importers/captures/inflate.h"

#include <zlib.h>

namespace lk::importers::captures {

namespace {

// zlib takes the expected wrapper from this number: 16 added means gzip, a plain value zlib, a
// negative one no header at all.
int window_bits(Compression kind)
{
    switch (kind) {
    case Compression::Gzip: return 16 + MAX_WBITS;
    case Compression::Zlib: return MAX_WBITS;
    case Compression::RawDeflate: return -MAX_WBITS;
    }
    return MAX_WBITS;
}

class InflateStream {
public:
    explicit InflateStream(Compression kind) { m_ok = inflateInit2(&m_stream, window_bits(kind)) == Z_OK; }
    ~InflateStream()
    {
        if (m_ok)
            inflateEnd(&m_stream);
    }
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;

    bool ok() const { return m_ok; }
    z_stream& get() { return m_stream; }

private:
    z_stream m_stream {};
    bool m_ok = false;
};

} // namespace

std::optional<std::string> inflate_bounded(std::string_view input, Compression kind, std::size_t limit)
{
    InflateStream stream(kind);
    if (!stream.ok())
        return std::nullopt;
    z_stream& z = stream.get();
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    z.avail_in = static_cast<uInt>(input.size());
    std::string out;
    char buffer[65536];
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        int status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            return std::nullopt;
        out.append(buffer, sizeof buffer - z.avail_out);
        // Checked after each step, so the text overshoots the limit by at most one buffer before
        // it is given up.
        if (out.size() > limit)
            return std::nullopt;
        if (status == Z_STREAM_END) {
            // Gzip members may follow one another.
            if (kind != Compression::Gzip || z.avail_in == 0)
                return out;
            // The reset leaves the input position alone, so the next pass starts at the following
            // member.
            if (inflateReset(&z) != Z_OK)
                return std::nullopt;
            continue;
        }
        // With room left in the buffer, no output is still pending; a full buffer calls for
        // another pass.
        if (z.avail_in == 0 && z.avail_out != 0)
            return std::nullopt; // truncated
    }
}

} // namespace lk::importers::captures
