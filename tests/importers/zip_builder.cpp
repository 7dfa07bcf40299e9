/*
 * Builds ZIP archives in memory field by field, so that tests can also make archives whose headers
 * lie about their data. add collects entries in order, repeated names included, and bytes writes
 * each header with its data, then the central directory and the end record. bytes leaves the
 * builder unchanged, so more entries can be added and it can be called again.
 */
#include "importers/zip_builder.h"

#include <zlib.h>

namespace lk::testing {

// Writes the low byte first, as ZIP requires: 0x0201 becomes 01 02. Bits above the lowest 16 are
// dropped.
static void put16(std::string& out, std::uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

static void put32(std::string& out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

static std::string raw_deflate(const std::string& data)
{
    z_stream stream {};
    // Negative window bits make zlib leave out its own header and checksum, since ZIP holds bare
    // deflate data.
    deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives room for the worst case, so a single deflate call with Z_FINISH can
    // complete; the string is then cut to the real length.
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

ZipBuilder& ZipBuilder::add(Entry entry)
{
    m_entries.push_back(std::move(entry));
    return *this;
}

std::string ZipBuilder::bytes() const
{
    std::string out;
    std::string central;
    for (const auto& entry : m_entries) {
        // Taken before the local header is written, because the central directory must point at
        // its start.
        const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
        const std::string stored = entry.deflate ? raw_deflate(entry.data) : entry.data;
        const std::uint32_t crc = entry.crc.value_or(
            static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()), entry.data.size())));
        // Only the uncompressed size can be falsified. The compressed size is always the real one,
        // so the data's end can still be found.
        const auto size = static_cast<std::uint32_t>(entry.declared_size.value_or(entry.data.size()));
        const std::uint16_t method = entry.deflate ? 8 : 0;
        // Writes the fields that both headers share, so a false checksum or size appears in both.
        // The central form adds a version in front and five more fields before the name.
        auto header = [&](std::string& to, bool is_central) {
            put32(to, is_central ? 0x02014b50 : 0x04034b50);
            if (is_central)
                put16(to, 20);
            put16(to, 20);
            // No flags are set, so the name is not marked as UTF-8 whatever bytes it holds.
            put16(to, 0);
            put16(to, method);
            put16(to, 0);
            // The smallest valid DOS date: 0x21 is month 1 shifted left by five bits plus day 1.
            put16(to, 0x21);
            put32(to, crc);
            put32(to, static_cast<std::uint32_t>(stored.size()));
            put32(to, size);
            put16(to, static_cast<std::uint32_t>(entry.name.size()));
            put16(to, 0);
            if (is_central) {
                put16(to, 0);
                put16(to, 0);
                put16(to, 0);
                put32(to, 0);
                put32(to, offset);
            }
            to += entry.name;
        };
        header(out, false);
        out += stored;
        header(central, true);
    }
    const auto central_offset = static_cast<std::uint32_t>(out.size());
    out += central;
    // The plain end record has 16 bits for the count, so archives with more than 65,535 entries
    // also get a ZIP64 record and its locator.
    if (m_entries.size() > 0xFFFF) {
        const auto record_offset = static_cast<std::uint32_t>(out.size());
        auto put64 = [&](std::uint64_t value) {
            put32(out, static_cast<std::uint32_t>(value));
            put32(out, static_cast<std::uint32_t>(value >> 32));
        };
        put32(out, 0x06064b50);
        // The length of the record after this field: two 2-byte, two 4-byte and four 8-byte values
        // make 44.
        put64(44);
        put16(out, 45);
        put16(out, 45);
        put32(out, 0);
        put32(out, 0);
        put64(m_entries.size());
        put64(m_entries.size());
        put64(central.size());
        put64(central_offset);
        put32(out, 0x07064b50);
        put32(out, 0);
        put64(record_offset);
        put32(out, 1);
    }
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    // 0xFFFF tells a reader to take the real count from the ZIP64 record.
    const std::uint32_t count = m_entries.size() > 0xFFFF ? 0xFFFF : static_cast<std::uint32_t>(m_entries.size());
    put16(out, count);
    put16(out, count);
    put32(out, static_cast<std::uint32_t>(central.size()));
    put32(out, central_offset);
    put16(out, 0);
    return out;
}

} // namespace lk::testing
