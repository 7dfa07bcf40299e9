/*
 * Writes a ZIP archive front to back in one pass, then goes back to fill in what is known only
 * afterwards. An entry starts with a local header holding zeros for its CRC and sizes, its
 * deflated data follows, and the real values are patched over the zeros. The running offset in the
 * writer ties the steps together: it gives the start of an entry, its compressed size and the
 * place of the central directory. Entries must therefore be written one after another, with finish
 * called once at the end, since it closes the descriptor.
 */
#include "backup/zip64_writer.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <zlib.h>

#include "support/app_error.h"

namespace lk::backup {

namespace {

constexpr std::uint16_t version_zip64 = 45;
constexpr std::uint16_t method_deflate = 8;
constexpr std::uint16_t dos_time = 0x0000;
// The date packs the year since 1980 from bit 9, the month from bit 5 and the day below: 0 * 512 +
// 1 * 32 + 1 = 33 = 0x0021. A fixed stamp keeps the time of writing out of the archive.
constexpr std::uint16_t dos_date = 0x0021;
constexpr std::uint32_t all_ones32 = 0xffffffff;
constexpr std::size_t chunk = 8192;

// Little-endian fields, as every ZIP record stores them.
class Record {
public:
    Record& u16(std::uint16_t value) { return put(value, 2); }
    Record& u32(std::uint32_t value) { return put(value, 4); }
    Record& u64(std::uint64_t value) { return put(value, 8); }
    Record& bytes(std::string_view text)
    {
        m_bytes.append(text);
        return *this;
    }
    const std::string& str() const { return m_bytes; }

private:
    // Shifting out the lowest byte first gives the same result on any host byte order: 0x04034b50
    // becomes 50 4b 03 04, which begins with "PK".
    Record& put(std::uint64_t value, int size)
    {
        for (int i = 0; i < size; ++i)
            m_bytes += static_cast<char>((value >> (8 * i)) & 0xff);
        return *this;
    }
    std::string m_bytes;
};

// zlib may leave its message null, so a fixed text stands in for it.
AppError zip_error(std::string_view name, const char* what)
{
    return AppError::msg(std::string("The archive entry ") + std::string(name) +
        " cannot be compressed: " + (what ? what : "deflate failed"));
}

// Offset of the ZIP64 extra field's two sizes inside a local header.
constexpr std::uint64_t local_sizes_offset(std::size_t name_size) { return 30 + name_size + 4; }

} // namespace

// One entry being written: header, deflated data, then the patched sizes.
class Zip64Writer::EntryStream {
public:
    // The offset is taken before the header is written, because both the patches in end() and the
    // central directory count from the first byte of the local header.
    EntryStream(Zip64Writer& writer, std::string_view name) : m_writer(writer)
    {
        m_entry.name = std::string(name);
        m_entry.offset = writer.m_offset;
    }
    // Runs on early error returns too. The flag keeps deflateEnd away from a stream that was never
    // initialised.
    ~EntryStream()
    {
        if (m_deflating)
            deflateEnd(&m_stream);
    }
    // zlib's internal state points back at its z_stream, so a copied stream would not work and
    // would be released twice.
    EntryStream(const EntryStream&) = delete;
    EntryStream& operator=(const EntryStream&) = delete;

    // Writes the local header with placeholders. The 32-bit sizes are all ones, which sends
    // readers to the ZIP64 extra field: 20 bytes, made of a 2-byte id, a 2-byte length of 16 and
    // two 8-byte sizes.
    VoidResult begin()
    {
        Record header;
        header.u32(0x04034b50)
            .u16(version_zip64)
            .u16(0)
            .u16(method_deflate)
            .u16(dos_time)
            .u16(dos_date)
            .u32(0) // crc, patched at the end
            .u32(all_ones32)
            .u32(all_ones32)
            .u16(static_cast<std::uint16_t>(m_entry.name.size()))
            .u16(20)
            .bytes(m_entry.name)
            .u16(0x0001)
            .u16(16)
            .u64(0)
            .u64(0);
        TRY(m_writer.write(header.str()));
        // Negative window bits ask for raw deflate, the form ZIP stores, without the zlib header
        // and trailer.
        if (deflateInit2(&m_stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            return zip_error(m_entry.name, m_stream.msg);
        m_deflating = true;
        // Taken after the header, so that the compressed size counts the data alone.
        m_data_start = m_writer.m_offset;
        return {};
    }

    // Compresses one piece and writes out whatever deflate has ready. The last call must pass last
    // = true, even with no bytes, or the deflate stream is never terminated.
    VoidResult feed(std::string_view bytes, bool last)
    {
        // The CRC and the size cover the bytes before compression and carry on from piece to
        // piece.
        m_entry.crc = static_cast<std::uint32_t>(
            crc32_z(m_entry.crc, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
        m_entry.uncompressed += bytes.size();
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        m_stream.avail_in = static_cast<uInt>(bytes.size());
        char out[chunk];
        int flush = last ? Z_FINISH : Z_NO_FLUSH;
        int rc = Z_OK;
        // A full output buffer means more may be waiting, so deflate is called again. On the last
        // piece the loop also runs until Z_STREAM_END, since the buffer can have room left before
        // the stream is complete.
        do {
            m_stream.next_out = reinterpret_cast<Bytef*>(out);
            m_stream.avail_out = sizeof out;
            rc = deflate(&m_stream, flush);
            // Z_BUF_ERROR is let through: it can follow a call that filled the buffer exactly and
            // only says that nothing more was left to do.
            if (rc == Z_STREAM_ERROR)
                return zip_error(m_entry.name, m_stream.msg);
            TRY(m_writer.write(std::string_view(out, sizeof out - m_stream.avail_out)));
        } while (m_stream.avail_out == 0 || (last && rc != Z_STREAM_END));
        return {};
    }

    // Patches the local header and records the entry for the central directory. An entry that
    // fails earlier is not recorded, so the directory does not list it.
    VoidResult end()
    {
        m_entry.compressed = m_writer.m_offset - m_data_start;
        Record crc;
        crc.u32(m_entry.crc);
        // The CRC lies 14 bytes into the header, after the 4-byte signature and five 2-byte
        // fields.
        TRY(m_writer.write_at(m_entry.offset + 14, crc.str()));
        Record sizes;
        sizes.u64(m_entry.uncompressed).u64(m_entry.compressed);
        // The uncompressed size comes first, as in the extra field. For the 6-byte name "a.json"
        // the sizes begin at 30 + 6 + 4 = 40 and the data at 56.
        TRY(m_writer.write_at(m_entry.offset + local_sizes_offset(m_entry.name.size()), sizes.str()));
        m_writer.m_entries.push_back(m_entry);
        return {};
    }

private:
    Zip64Writer& m_writer;
    CentralEntry m_entry;
    z_stream m_stream {};
    bool m_deflating = false;
    std::uint64_t m_data_start = 0;
};

Result<Zip64Writer> Zip64Writer::create(const std::filesystem::path& path)
{
    // A new file only: never one that exists, never through a link.
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid())
        return AppError::from_errno(errno);
    // Held while writing, so that a file left by a crash can be told from one being written.
    if (::fchmod(fd.get(), 0600) != 0 || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return AppError::from_errno(errno);
    // The lock belongs to the open file, so it survives the move into the writer and ends when the
    // descriptor is closed.
    return Zip64Writer(std::move(fd));
}

// Appends at the file position, going on after short writes and interrupted calls. The offset
// grows only by what the kernel accepted.
VoidResult Zip64Writer::write(std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t written = ::write(m_fd.get(), bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return AppError::from_errno(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
        m_offset += static_cast<std::uint64_t>(written);
    }
    return {};
}

// Overwrites bytes already written. pwrite leaves the file position alone and m_offset is not
// touched, so the next write() still appends at the end.
VoidResult Zip64Writer::write_at(std::uint64_t offset, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t written = ::pwrite(m_fd.get(), bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return AppError::from_errno(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
        offset += static_cast<std::uint64_t>(written);
    }
    return {};
}

VoidResult Zip64Writer::add_bytes(std::string_view name, std::string_view bytes)
{
    EntryStream entry(*this, name);
    TRY(entry.begin());
    TRY(entry.feed(bytes, true));
    return entry.end();
}

VoidResult Zip64Writer::add_file(std::string_view name, const std::filesystem::path& source)
{
    // Opened before the entry begins, so a source that cannot be opened adds nothing to the
    // archive.
    UniqueFd fd(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return AppError::from_errno(errno);
    EntryStream entry(*this, name);
    TRY(entry.begin());
    char buffer[chunk];
    for (;;) {
        ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return AppError::from_errno(errno);
        }
        // The read that returns 0 becomes the final, empty piece. An empty file therefore still
        // gets a complete deflate stream.
        TRY(entry.feed(std::string_view(buffer, static_cast<std::size_t>(got)), got == 0));
        if (got == 0)
            break;
    }
    return entry.end();
}

VoidResult Zip64Writer::finish()
{
    std::uint64_t directory_start = m_offset;
    for (const auto& entry : m_entries) {
        Record header;
        // The sizes and the offset are all ones here and stand in the extra field in this fixed
        // order. Its length of 28 is a 4-byte head plus three 8-byte values.
        header.u32(0x02014b50)
            .u16(version_zip64)
            .u16(version_zip64)
            .u16(0)
            .u16(method_deflate)
            .u16(dos_time)
            .u16(dos_date)
            .u32(entry.crc)
            .u32(all_ones32)
            .u32(all_ones32)
            .u16(static_cast<std::uint16_t>(entry.name.size()))
            .u16(28)
            .u16(0) // comment
            .u16(0) // disk
            .u16(0) // internal attributes
            .u32(0) // external attributes
            .u32(all_ones32)
            .bytes(entry.name)
            .u16(0x0001)
            .u16(24)
            .u64(entry.uncompressed)
            .u64(entry.compressed)
            .u64(entry.offset);
        TRY(write(header.str()));
    }
    // Measured before the end records are added, as they are not part of the directory.
    std::uint64_t directory_size = m_offset - directory_start;
    std::uint64_t zip64_end = m_offset;
    std::uint64_t count = m_entries.size();
    Record end;
    // The 44 counts what follows the length field: two 2-byte versions, two 4-byte disk numbers
    // and four 8-byte values.
    end.u32(0x06064b50)
        .u64(44)
        .u16(version_zip64)
        .u16(version_zip64)
        .u32(0)
        .u32(0)
        .u64(count)
        .u64(count)
        .u64(directory_size)
        .u64(directory_start);
    // The locator holds the position of the ZIP64 end record and stands directly before the
    // classic record, where readers look for it.
    end.u32(0x07064b50).u32(0).u64(zip64_end).u32(1);
    // The classic record says "see ZIP64" in every field it cannot hold.
    auto fits16 = [](std::uint64_t n) { return n < 0xffff ? static_cast<std::uint16_t>(n) : std::uint16_t(0xffff); };
    // The all-ones value is itself the marker, so the comparison is strict: a count of 65534 is
    // stored as it is, while 65535 and 70000 both become 0xffff.
    auto fits32 = [](std::uint64_t n) { return n < all_ones32 ? static_cast<std::uint32_t>(n) : all_ones32; };
    end.u32(0x06054b50)
        .u16(0)
        .u16(0)
        .u16(fits16(count))
        .u16(fits16(count))
        .u32(fits32(directory_size))
        .u32(fits32(directory_start))
        .u16(0);
    TRY(write(end.str()));
    // Success is reported only after the flush and the close both worked, so late write errors
    // reach the caller.
    if (::fsync(m_fd.get()) != 0)
        return AppError::from_errno(errno);
    if (!m_fd.close())
        return AppError::from_errno(errno);
    return {};
}

} // namespace lk::backup
