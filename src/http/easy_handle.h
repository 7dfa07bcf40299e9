#pragma once

#include <memory>
#include <string>

#include <curl/curl.h>

#include "support/curl_owners.h"

namespace lk::http {

// An easy handle with its error buffer; options are set through it so that a
// refused one leaves libcurl's text behind.
class EasyHandle {
public:
    EasyHandle() : m_handle(curl_easy_init()) { }
    EasyHandle(const EasyHandle&) = delete;
    EasyHandle& operator=(const EasyHandle&) = delete;

    bool valid() const { return m_handle != nullptr; }
    CURL* get() const { return m_handle.get(); }

    template <typename T>
    bool set(CURLoption option, T value)
    {
        CURLcode code = curl_easy_setopt(m_handle.get(), option, value);
        if (code != CURLE_OK) {
            m_failure = take_error(code);
            return false;
        }
        return true;
    }

    // A text option; a NUL inside is refused like a bad argument.
    bool set_text(CURLoption option, const std::string& value)
    {
        if (value.find('\0') != std::string::npos) {
            m_failure = curl_easy_strerror(CURLE_BAD_FUNCTION_ARGUMENT);
            return false;
        }
        return set(option, value.c_str());
    }

    // The error buffer's text, or libcurl's text for the code; the buffer is cleared.
    std::string take_error(CURLcode code)
    {
        std::string text = m_error_buffer[0] ? std::string(m_error_buffer) : std::string(curl_easy_strerror(code));
        m_error_buffer[0] = '\0';
        return text;
    }

    char* error_buffer() { return m_error_buffer; }
    // The text of the last refused option.
    const std::string& failure() const { return m_failure; }

private:
    CurlEasyPtr m_handle;
    char m_error_buffer[CURL_ERROR_SIZE] = {};
    std::string m_failure;
};

} // namespace lk::http
