#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <curl/curl.h>

#include "http/body_buffer.h"
#include "http/event_batcher.h"
#include "http/http_state.h"
#include "http/records.h"
#include "http/sse_parser.h"
#include "support/unique_fd.h"

namespace lk::http {

// The request body as libcurl reads it: bytes in memory or an open file.
class UploadSource {
public:
    static UploadSource from_bytes(std::string bytes);
    static UploadSource from_file(UniqueFd fd, std::string path);

    // Bytes read (0 at the end), or none on a read error (its text in `error`).
    std::optional<std::size_t> read(char* buffer, std::size_t size, std::string& error);
    bool seek(std::int64_t offset);
    const std::string& path() const { return m_path; }

private:
    std::string m_bytes;
    std::size_t m_position = 0;
    UniqueFd m_fd;
    std::string m_path;
};

// Writes the body to the save file through an 8192-byte buffer.
class SaveFileWriter {
public:
    explicit SaveFileWriter(UniqueFd fd) : m_fd(std::move(fd)) { m_buffer.reserve(buffer_size); }
    // False on a write error, whose text is in `error`.
    bool write(std::string_view bytes, std::string& error);
    bool flush(std::string& error);
    void close() { m_fd = UniqueFd(); }

    static constexpr std::size_t buffer_size = 8192;

private:
    bool write_all(const char* data, std::size_t size, std::string& error);
    UniqueFd m_fd;
    std::string m_buffer;
};

enum class StreamState { NoSink, Waiting, Streaming };

// What the callbacks of one transfer share with the executor; the user pointer of every callback.
struct TransferState {
    std::string status_line;
    bool status_seen = false;
    // When the status line of the latest answer arrived: libcurl's own first-byte mark
    // is taken when an upload starts, so the wait of a request with a body is measured here.
    std::optional<std::chrono::steady_clock::time_point> answer_started;
    std::vector<std::pair<std::string, std::string>> headers;
    BodyBuffer body;
    std::uint64_t body_limit = 536870912;
    bool too_large = false;
    std::optional<std::string> first_bytes;
    std::vector<LogLine> log;
    std::uint64_t log_bytes = 0;
    bool log_truncated = false;

    StreamState stream = StreamState::NoSink;
    EventSink sink;
    bool content_type_checked = false;
    std::optional<SseParser> parser;
    std::uint64_t events_parsed = 0;
    std::unique_ptr<EventBatcher> batcher;
    std::shared_ptr<EventFlusher> flusher;

    CancelFlag cancel;
    std::optional<UploadSource> upload;
    // The text of a failed body read: the send fails as a file failure, not a cancel.
    std::optional<std::string> upload_error;

    std::optional<SaveFileWriter> save_file;
    std::string save_head;
    std::uint64_t save_bytes = 0;
    std::optional<std::string> save_error;
};

// The libcurl callbacks, registered by the executor with the state as user pointer.
namespace callbacks {
std::size_t on_header_line(char* data, std::size_t size, std::size_t count, void* user);
std::size_t on_body_chunk(char* data, std::size_t size, std::size_t count, void* user);
std::size_t on_upload_read(char* buffer, std::size_t size, std::size_t count, void* user);
int on_upload_seek(void* user, curl_off_t offset, int origin);
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
int on_debug(CURL* handle, curl_infotype type, char* data, std::size_t size, void* user);
curl_socket_t on_open_socket(void* user, curlsocktype purpose, curl_sockaddr* address);
} // namespace callbacks

} // namespace lk::http
