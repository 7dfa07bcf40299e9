/*
 * Reads ZIP archives held in memory through libzip and gives failures as text. The archive is
 * opened over the caller's bytes without a copy, and its entries are then addressed by index.
 * Reading an entry checks its declared size against a limit first, then its data against that
 * size. Names are handed out as raw bytes, with a separate step that decodes them to UTF-8.
 */
#include "importers/zip_reader.h"

#include <zip.h>

#include "support/utf8.h"

namespace lk::importers {

// zip_discard closes the archive without writing anything back, and also frees the source it took
// over in open.
void ZipReader::Discard::operator()(zip* archive) const { zip_discard(archive); }

// Copies the text, because libzip's string belongs to the error object and is gone after
// zip_error_fini.
static std::string zip_error_text(zip_error_t* error)
{
    std::string text = zip_error_strerror(error);
    return text;
}

Result<ZipReader, ZipError> ZipReader::open(std::string_view bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. It reads from it later too, so the bytes must
    // stay alive as long as the reader.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        auto text = zip_error_text(&error);
        zip_error_fini(&error);
        return ZipError {text};
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive) {
        // A failed open leaves the source with the caller, so it is freed here; after a successful
        // one the archive owns it.
        zip_source_free(source);
        auto text = zip_error_text(&error);
        zip_error_fini(&error);
        return ZipError {text};
    }
    zip_error_fini(&error);
    return ZipReader(archive);
}

std::uint64_t ZipReader::entry_count() const
{
    // libzip answers -1 for a null archive, which is treated as empty.
    auto count = zip_get_num_entries(m_archive.get(), 0);
    return count < 0 ? 0 : static_cast<std::uint64_t>(count);
}

Result<std::string, ZipError> ZipReader::raw_name(std::uint64_t index) const
{
    // The raw flag stops libzip from guessing the encoding and converting the name itself.
    const char* name = zip_get_name(m_archive.get(), index, ZIP_FL_ENC_RAW);
    if (!name)
        return ZipError {std::string(zip_strerror(m_archive.get()))};
    return std::string(name);
}

Result<std::uint64_t, ZipError> ZipReader::declared_size(std::uint64_t index) const
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_archive.get(), index, 0, &stat) != 0)
        return ZipError {std::string(zip_strerror(m_archive.get()))};
    // A successful stat may still lack fields; the valid mask tells which ones are set.
    if (!(stat.valid & ZIP_STAT_SIZE))
        return ZipError {std::string("the entry declares no size")};
    return static_cast<std::uint64_t>(stat.size);
}

namespace {
struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
} // namespace

Result<std::string, ZipError> ZipReader::read(std::uint64_t index, std::uint64_t limit) const
{
    auto size = TRY(declared_size(index));
    // Tested before the buffer is allocated, so a huge declared size costs no memory. A size equal
    // to the limit is accepted.
    if (size > limit)
        return ZipError {std::string("the entry is larger than allowed")};
    std::unique_ptr<zip_file_t, EntryCloser> file(zip_fopen_index(m_archive.get(), index, 0));
    if (!file)
        return ZipError {std::string(zip_strerror(m_archive.get()))};
    std::string bytes(size, '\0');
    std::uint64_t done = 0;
    while (done < size) {
        // zip_fread may return less than asked for, so the loop goes on until the declared size is
        // reached. An empty entry skips it and goes straight to the check for the end.
        auto got = zip_fread(file.get(), bytes.data() + done, size - done);
        if (got < 0)
            return ZipError {std::string(zip_file_strerror(file.get()))};
        if (got == 0)
            return ZipError {std::string("the entry holds less data than it declares")};
        done += static_cast<std::uint64_t>(got);
    }
    // Reading on to the end makes the reader check the CRC-32, and shows data beyond the declared size.
    char extra;
    auto more = zip_fread(file.get(), &extra, 1);
    if (more < 0)
        return ZipError {std::string(zip_file_strerror(file.get()))};
    if (more > 0)
        return ZipError {std::string("the entry holds more data than it declares")};
    return bytes;
}

// Code page 437, bytes 0x80 to 0xFF.
static constexpr char32_t cp437_high[128] = {0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA,
    0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB,
    0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1,
    0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593,
    0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C,
    0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584,
    0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9,
    0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Writes at most three bytes, which is enough because the largest code in the table is 0x25A0.
static void append_utf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string decode_entry_name(std::string_view raw)
{
    // Valid UTF-8 is taken as it is, so the code page applies only to names that cannot be UTF-8.
    if (is_valid_utf8(raw))
        return std::string(raw);
    std::string out;
    // The unsigned type keeps high bytes from turning negative and passing the ASCII test. Byte
    // 0x81 reads entry 1, 0x00FC, and is written as C3 BC.
    for (unsigned char byte : raw)
        append_utf8(out, byte < 0x80 ? byte : cp437_high[byte - 0x80]);
    return out;
}

} // namespace lk::importers
