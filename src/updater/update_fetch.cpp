/*
 * Fetches the update manifest into memory or a release into a file, over HTTPS with libcurl. Both
 * entry points fill in a Transfer and run the same request function, which registers one write
 * callback for the body. The callback enforces the size limits and leaves its reason in the
 * Transfer when it stops. The request function then turns that reason, a libcurl error or a bad
 * status into one failure.
 */
#include "updater/update_fetch.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <curl/curl.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include "app/base/version.h"
#include "support/curl_owners.h"
#include "support/unique_fd.h"

namespace lk::updater {

namespace {

// State of one request, shared by perform and write_chunk. A negative fd means the body is
// collected in text up to limit; otherwise it goes to fd, and file_limit, received and progress
// apply. The descriptor and the progress function are borrowed and must outlive the transfer.
struct Transfer {
    CURL* handle = nullptr;
    std::string text;
    std::size_t limit = 0;
    int fd = -1;
    std::uint64_t file_limit = 0;
    std::uint64_t received = 0;
    const ChunkProgress* progress = nullptr;
    std::string failure; // set when the writer stopped the transfer
};

// Returning anything but the full length makes libcurl abort, so each failure stores its reason
// and returns 0.
std::size_t write_chunk(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    std::size_t length = size * count;
    if (transfer.fd < 0) {
        // Tested before appending, so the text never grows past the limit; a body of exactly that
        // size is accepted.
        if (transfer.text.size() + length > transfer.limit) {
            transfer.failure = "The update manifest is too large";
            return 0;
        }
        transfer.text.append(data, length);
        return length;
    }
    // libcurl gives -1 when no length was announced. Then the running count alone enforces the
    // limit; with a length, an oversized body is refused at its first chunk.
    curl_off_t total = -1;
    std::optional<std::uint64_t> known;
    if (curl_easy_getinfo(transfer.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total) == CURLE_OK && total >= 0)
        known = static_cast<std::uint64_t>(total);
    transfer.received += length;
    if (transfer.received > transfer.file_limit || (known && *known > transfer.file_limit)) {
        transfer.failure = fmt::format("The update is larger than {} bytes", transfer.file_limit);
        return 0;
    }
    std::size_t written = 0;
    // write may take only part of the chunk or be interrupted by a signal, so the loop resumes at
    // the first unwritten byte.
    while (written < length) {
        ssize_t n = ::write(transfer.fd, data + written, length - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            transfer.failure = fmt::format("The update cannot be written: {}", std::strerror(errno));
            return 0;
        }
        written += static_cast<std::size_t>(n);
    }
    // Reported once the bytes are written. The second test is for an empty std::function, which
    // would throw when called.
    if (transfer.progress && *transfer.progress)
        (*transfer.progress)(length, known);
    return length;
}

UpdateResult<void> perform(const std::string& url, Transfer& transfer)
{
    CurlEasyPtr handle(curl_easy_init());
    if (!handle)
        return UpdateError {"The update download cannot be started"};
    CURL* curl = handle.get();
    transfer.handle = curl;
    char error_buffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    // Keeps libcurl from using signals for timeouts, which does not suit a process with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, app::user_agent);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write_chunk);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    if (const char* file = std::getenv("SSL_CERT_FILE"); file && *file)
        curl_easy_setopt(curl, CURLOPT_CAINFO, file);
    if (const char* dir = std::getenv("SSL_CERT_DIR"); dir && *dir)
        curl_easy_setopt(curl, CURLOPT_CAPATH, dir);

    CURLcode code = curl_easy_perform(curl);
    // Comes before the libcurl code: a transfer stopped by write_chunk shows up there just as a
    // general write error.
    if (!transfer.failure.empty())
        return UpdateError {transfer.failure};
    if (code != CURLE_OK) {
        std::string detail = error_buffer[0] ? error_buffer : curl_easy_strerror(code);
        return UpdateError {fmt::format("The update server cannot be reached: {}", detail)};
    }
    // libcurl counts an HTTP error answer as a completed transfer, so the status needs its own
    // test. The body has been stored by then.
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299)
        return UpdateError {fmt::format("The update server answered with status {}", status)};
    return {};
}

} // namespace

UpdateResult<std::string> fetch_text(const std::string& url, std::size_t limit)
{
    Transfer transfer;
    transfer.limit = limit;
    auto done = perform(url, transfer);
    if (done.is_error())
        return done.release_error();
    return std::move(transfer.text);
}

UpdateResult<void> fetch_to_file(
    const std::string& url, const std::filesystem::path& file, std::uint64_t limit, const ChunkProgress& progress)
{
    // O_NOFOLLOW makes the open fail when the file name is a symbolic link. The mode applies to a
    // newly created file; an existing one is emptied and keeps its mode.
    UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.valid())
        return UpdateError {fmt::format("The update cannot be written: {}", std::strerror(errno))};
    Transfer transfer;
    transfer.fd = fd.get();
    transfer.file_limit = limit;
    transfer.progress = &progress;
    auto done = perform(url, transfer);
    // Closed before the results are examined, since close can report a late write error; a failure
    // of the transfer itself takes precedence. The partial file is not removed here.
    bool closed = fd.close();
    if (done.is_error())
        return done;
    if (!closed)
        return UpdateError {fmt::format("The update cannot be written: {}", std::strerror(errno))};
    return {};
}

} // namespace lk::updater
