#pragma once

// One HTTP exchange of a load test on the libcurl easy handle a virtual user keeps for
// its whole life: reset, configured from the compiled request and the shard's plan,
// performed on the user's own thread, and read back as an answer or a failure.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include <curl/curl.h>

#include "load/dynamic_variables.h"
#include "load/shard_plan.h"
#include "support/curl_owners.h"

namespace lk::load {

struct TransferAborted { };

struct TransferFailure {
    std::string kind;
    std::string message;
};

struct TransferAnswer {
    std::uint32_t status = 0;
    double ms = 0;
    // name lookup, connect, TLS, waiting, receiving
    std::array<double, 5> p {};
    std::uint64_t n = 0;
};

using TransferOutcome = std::variant<TransferAborted, TransferFailure, TransferAnswer>;

// The user's easy handle with what its callbacks keep of the last response.
class TransferHandle {
public:
    // None when libcurl cannot make a handle.
    static std::unique_ptr<TransferHandle> create(std::shared_ptr<std::atomic<bool>> cancel);

    CURL* get() const { return m_easy.get(); }
    const std::string& headers() const { return m_headers; }
    const std::string& body() const { return m_body; }

    // Empties what the last transfer kept and installs the callbacks again.
    void reset(std::size_t body_cap);
    // "[code] description" with the error buffer's detail in parentheses; clears it.
    std::string curl_error(CURLcode code);
    // The error buffer's text, cleared; empty when it held none.
    std::string take_detail();

    void set_upload(std::shared_ptr<const std::string> bytes);
    void drop_upload() { m_upload.reset(); }
    curl_slist* take_header_list(CurlSlistPtr list);
    void keep_form(CurlMimePtr form) { m_form = std::move(form); }
    std::uint64_t received() const { return m_received; }

private:
    TransferHandle(CurlEasyPtr easy, std::shared_ptr<std::atomic<bool>> cancel);

    static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t on_write(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t on_read(char* data, std::size_t size, std::size_t count, void* self);
    static int on_seek(void* self, curl_off_t offset, int origin);
    static int on_progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    CurlEasyPtr m_easy;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    char m_error[CURL_ERROR_SIZE] = {};
    std::string m_headers;
    std::string m_body;
    std::size_t m_body_cap = 0;
    std::uint64_t m_received = 0;
    std::shared_ptr<const std::string> m_upload;
    std::size_t m_upload_at = 0;
    CurlSlistPtr m_header_list;
    CurlMimePtr m_form;
};

// Blocks for the whole exchange; every failure is an outcome.
TransferOutcome build_transfer(
    TransferHandle& handle, const ShardPlan& plan, const CompiledRequest& request, const VariableResolver& resolve);

} // namespace lk::load
