#pragma once

#include <memory>
#include <optional>
#include <string>

#include <curl/curl.h>

// Owners of libcurl's handles; a target that includes this links CURL::libcurl.
namespace lk {

struct CurlEasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct CurlMultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct CurlSlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct CurlMimeDeleter {
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};
struct CurlUrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlTextDeleter {
    void operator()(char* text) const { curl_free(text); }
};

using CurlEasyPtr = std::unique_ptr<CURL, CurlEasyDeleter>;
using CurlMultiPtr = std::unique_ptr<CURLM, CurlMultiDeleter>;
using CurlSlistPtr = std::unique_ptr<curl_slist, CurlSlistDeleter>;
using CurlMimePtr = std::unique_ptr<curl_mime, CurlMimeDeleter>;
using CurlUrlPtr = std::unique_ptr<CURLU, CurlUrlDeleter>;
// Text that libcurl allocated.
using CurlTextPtr = std::unique_ptr<char, CurlTextDeleter>;

// One part of a parsed address as libcurl writes it; nothing when the address has no such part.
inline std::optional<std::string> curl_url_part(CURLU* url, CURLUPart part, unsigned flags = 0)
{
    char* text = nullptr;
    CURLUcode code = curl_url_get(url, part, &text, flags);
    CurlTextPtr owned(text);
    if (code != CURLUE_OK || !owned)
        return std::nullopt;
    return std::string(owned.get());
}

} // namespace lk
