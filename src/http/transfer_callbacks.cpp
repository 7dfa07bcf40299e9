/*
 * Connects libcurl to one transfer: each callback that needs the transfer gets its TransferState
 * as the user pointer. Header lines fill the status line and headers; body chunks go to the save
 * file or to memory and, for an event stream, also through the parser to the batcher; upload bytes
 * come from an UploadSource. A failure is noted in the state first and then signalled to libcurl
 * by the return value, so that the outcome can name the cause. The flag status_seen ties the
 * callbacks together: on_debug clears it when a request goes out, on_header_line sets it, and
 * on_body_chunk requires it.
 */
#include "http/transfer_state.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>

#include <curl/curl.h>

#include "support/ascii_text.h"
#include "support/utf8.h"

namespace lk::http {

namespace {

constexpr std::uint64_t log_limit = 131072;

// Searches from the back, so the last of several headers with the same name wins. A missing header
// and one with an empty value both give an empty string.
std::string last_header_value(const TransferState& state, std::string_view name)
{
    for (auto it = state.headers.rbegin(); it != state.headers.rend(); ++it) {
        if (iequals_ascii(it->first, name))
            return it->second;
    }
    return {};
}

// The body's declared length, when it is the length of what will be kept: a
// decoded body may be longer than the Content-Length of its encoded form.
std::optional<std::uint64_t> declared_body_length(const TransferState& state)
{
    std::string encoding = last_header_value(state, "content-encoding");
    if (!encoding.empty() && !iequals_ascii(encoding, "identity"))
        return std::nullopt;
    std::string length = last_header_value(state, "content-length");
    // Digits only and at most 18 of them: the largest value, 999999999999999999, fits in 64 bits,
    // so stoull cannot throw here.
    if (length.empty() || length.find_first_not_of("0123456789") != std::string::npos || length.size() > 18)
        return std::nullopt;
    return std::stoull(length);
}

// A body with a declared length grows in place, reserved once at the first chunk.
void append_body(TransferState& state, std::string_view chunk)
{
    // An empty body marks the first chunk. With 10000 bytes declared and a first chunk of 4000,
    // room for 10000 is reserved, or for body_limit if that is less, so a huge declared length
    // cannot claim more memory than the limit.
    if (state.body.empty()) {
        if (auto declared = declared_body_length(state); declared && *declared > chunk.size())
            state.body.reserve(static_cast<std::size_t>(std::min(*declared, state.body_limit)));
    }
    state.body.append(chunk);
}

} // namespace

UploadSource UploadSource::from_bytes(std::string bytes)
{
    UploadSource source;
    source.m_bytes = std::move(bytes);
    return source;
}

UploadSource UploadSource::from_file(UniqueFd fd, std::string path)
{
    UploadSource source;
    source.m_fd = std::move(fd);
    source.m_path = std::move(path);
    return source;
}

// Gives the number of bytes read, 0 at the end of the source, or nothing with the error text set.
// An invalid descriptor means that the source is the bytes in memory.
std::optional<std::size_t> UploadSource::read(char* buffer, std::size_t size, std::string& error)
{
    if (!m_fd.valid()) {
        // The position never passes the end, since this read advances by at most what is left and
        // seek refuses larger offsets; otherwise the subtraction would wrap around.
        std::size_t n = std::min(size, m_bytes.size() - m_position);
        std::memcpy(buffer, m_bytes.data() + m_position, n);
        m_position += n;
        return n;
    }
    while (true) {
        ssize_t n = ::read(m_fd.get(), buffer, size);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno == EINTR)
            continue;
        error = AppError::from_errno(errno).detail();
        return std::nullopt;
    }
}

// Lets an upload be sent again from an earlier point. For bytes in memory an offset equal to the
// size is accepted, and the next read then answers 0.
bool UploadSource::seek(std::int64_t offset)
{
    if (offset < 0)
        return false;
    if (!m_fd.valid()) {
        if (static_cast<std::uint64_t>(offset) > m_bytes.size())
            return false;
        m_position = static_cast<std::size_t>(offset);
        return true;
    }
    return ::lseek(m_fd.get(), offset, SEEK_SET) == offset;
}

bool SaveFileWriter::write_all(const char* data, std::size_t size, std::string& error)
{
    // A write may take fewer bytes than it was given, so the loop continues with the rest; a
    // signal that interrupts it only causes another try.
    while (size > 0) {
        ssize_t n = ::write(m_fd.get(), data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = AppError::from_errno(errno).detail();
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool SaveFileWriter::write(std::string_view bytes, std::string& error)
{
    // Small chunks gather in the buffer to save system calls. When the next one does not fit, the
    // buffer is flushed first to keep the bytes in order, and a chunk of at least buffer_size then
    // goes straight to the file.
    if (m_buffer.size() + bytes.size() <= buffer_size) {
        m_buffer.append(bytes);
        return true;
    }
    if (!flush(error))
        return false;
    if (bytes.size() >= buffer_size)
        return write_all(bytes.data(), bytes.size(), error);
    m_buffer.append(bytes);
    return true;
}

bool SaveFileWriter::flush(std::string& error)
{
    if (m_buffer.empty())
        return true;
    bool ok = write_all(m_buffer.data(), m_buffer.size(), error);
    // The buffer is emptied after a failure too, so a later flush has nothing to write and answers
    // true. A caller must therefore keep the error of the first failure.
    m_buffer.clear();
    return ok;
}

namespace callbacks {

std::size_t on_header_line(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& state = *static_cast<TransferState*>(user);
    std::size_t length = size * count;
    std::string line = lossy_utf8(std::string_view(data, length));
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    // One transfer can bring several answers, such as a redirect and its target. Each status line
    // drops the headers collected before it, so those of the last answer remain, and restarts the
    // clock that finish_transfer reads.
    if (line.size() >= 5 && line.starts_with("HTTP/")) {
        state.status_line = std::move(line);
        state.headers.clear();
        state.status_seen = true;
        state.answer_started = std::chrono::steady_clock::now();
        return length;
    }
    // The first colon splits the line, so a value may contain colons itself. The blank line that
    // ends the headers has none and is passed over.
    if (auto colon = line.find(':'); colon != std::string::npos) {
        std::string_view view = line;
        state.headers.emplace_back(std::string(trim_unicode_space(view.substr(0, colon))),
            std::string(trim_unicode_space(view.substr(colon + 1))));
    }
    return length;
}

std::size_t on_body_chunk(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& state = *static_cast<TransferState*>(user);
    std::size_t length = size * count;
    std::string_view chunk(data, length);
    // Body bytes without a status line mean that the peer does not speak HTTP. The first 16 are
    // kept for transfer_failure to describe, and the short count makes libcurl end the transfer
    // with CURLE_WRITE_ERROR.
    if (!state.status_seen) {
        state.first_bytes = std::string(chunk.substr(0, 16));
        return 0;
    }
    if (state.save_file) {
        // A saved body is not kept in memory, so its first 4096 bytes are set aside for telling
        // its kind later. With 3000 held, a chunk of 2000 adds 1096.
        if (state.save_head.size() < 4096)
            state.save_head.append(chunk.substr(0, 4096 - state.save_head.size()));
        std::string error;
        if (!state.save_file->write(chunk, error)) {
            state.save_error = std::move(error);
            return 0;
        }
        state.save_bytes += length;
        return length;
    }
    // A body of exactly body_limit bytes is still accepted. The chunk that would pass the limit is
    // refused whole, and too_large tells this write error from others.
    if (state.body.size() + length > state.body_limit) {
        state.too_large = true;
        return 0;
    }
    append_body(state, chunk);
    // The type is looked up once, at the first body chunk, when the headers of this answer are in.
    // Parameters are cut off, so "text/event-stream; charset=utf-8" matches as well.
    if (state.stream == StreamState::Waiting && !state.content_type_checked) {
        state.content_type_checked = true;
        std::string value = last_header_value(state, "content-type");
        std::string_view media = trim_unicode_space(std::string_view(value).substr(0, value.find(';')));
        if (iequals_ascii(media, "text/event-stream")) {
            state.stream = StreamState::Streaming;
            state.parser.emplace();
            state.events_parsed = 0;
            state.batcher = EventBatcher::start(state.sink, state.flusher);
        }
    }
    // The chunk that switched the state to Streaming is parsed here too, so the first events are
    // not lost. The raw bytes stay in the body besides.
    if (state.stream == StreamState::Streaming) {
        auto events = state.parser->parse(chunk);
        if (!events.empty()) {
            state.events_parsed += events.size();
            state.batcher->push(std::move(events));
        }
    }
    return length;
}

std::size_t on_upload_read(char* buffer, std::size_t size, std::size_t count, void* user)
{
    auto& state = *static_cast<TransferState*>(user);
    if (!state.upload)
        return 0;
    std::string error;
    auto n = state.upload->read(buffer, size * count, error);
    if (!n) {
        state.upload_error = std::move(error);
        // The abort code alone would look like a cancel; upload_error is what lets
        // transfer_failure report the file instead.
        return CURL_READFUNC_ABORT;
    }
    return *n;
}

int on_upload_seek(void* user, curl_off_t offset, int origin)
{
    auto& state = *static_cast<TransferState*>(user);
    // Only offsets from the start are supported. CANTSEEK leaves libcurl free to find another way,
    // while FAIL ends the transfer.
    if (!state.upload || origin != SEEK_SET)
        return CURL_SEEKFUNC_CANTSEEK;
    return state.upload->seek(offset) ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto& state = *static_cast<TransferState*>(user);
    // A nonzero answer makes libcurl abort the transfer; without a cancel flag it runs on.
    return state.cancel && state.cancel->load() ? 1 : 0;
}

int on_debug(CURL*, curl_infotype type, char* data, std::size_t size, void* user)
{
    auto& state = *static_cast<TransferState*>(user);
    LogKind kind;
    switch (type) {
    case CURLINFO_TEXT: kind = LogKind::Info; break;
    case CURLINFO_HEADER_IN: kind = LogKind::In; break;
    case CURLINFO_HEADER_OUT:
        kind = LogKind::Out;
        // A new request is going out, after a redirect for example, so its answer must bring a
        // status line of its own before any body bytes.
        state.status_seen = false;
        break;
    default: return 0;
    }
    // The limit is checked before a piece is added, so the log can exceed it by that last piece;
    // later pieces are dropped and only mark the log as truncated.
    if (state.log_bytes > log_limit) {
        state.log_truncated = true;
        return 0;
    }
    state.log_bytes += size;
    std::string text = lossy_utf8(std::string_view(data, size));
    std::string_view rest = text;
    // One piece can hold many lines: "GET / HTTP/1.1\r\nHost: a\r\n\r\n" becomes two log lines, as
    // the empty one is left out.
    while (!rest.empty()) {
        auto newline = rest.find('\n');
        std::string_view line = rest.substr(0, newline);
        rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
        while (line.ends_with('\r'))
            line.remove_suffix(1);
        if (!line.empty())
            state.log.push_back(LogLine {kind, std::string(line)});
    }
    return 0;
}

curl_socket_t on_open_socket(void*, curlsocktype, curl_sockaddr* info)
{
    // Close-on-exec: child processes never inherit a transfer's socket.
    int fd = ::socket(info->family, info->socktype | SOCK_CLOEXEC, info->protocol);
    return fd < 0 ? CURL_SOCKET_BAD : fd;
}

} // namespace callbacks

} // namespace lk::http
