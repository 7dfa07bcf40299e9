/*
 * Answers a request by cutting the page id out of its address and looking it up among the kept
 * pages. The id is compared as written, with no percent-decoding, so it must match exactly. An
 * empty id and an unknown one get the same 404.
 */
#include "visualize/scheme_response.h"

namespace lk::visualize {

// The kept page may run its own scripts and load libraries over https, but it
// cannot make requests from script, open frames, submit forms or move its base.
static constexpr const char* page_policy =
    "default-src 'none'; script-src 'unsafe-inline' 'unsafe-eval' https:; style-src 'unsafe-inline' https:; "
    "img-src data: blob: https:; font-src data: https:; media-src data: blob: https:; connect-src 'none'; "
    "frame-src 'none'; form-action 'none'; base-uri 'none'";

static constexpr const char* not_kept_text = "This visualization is no longer kept.";

// The path of an address: after "scheme://authority" (or "scheme:"), up to "?" or "#".
static std::string_view path_of(std::string_view address)
{
    std::size_t start = 0;
    if (auto colon = address.find(':'); colon != std::string_view::npos) {
        auto scheme = address.substr(0, colon);
        // A colon behind a "/", "?" or "#" does not end a scheme: "/a:b" is taken as a path in
        // full.
        bool is_scheme = !scheme.empty() && scheme.find_first_of("/?#") == std::string_view::npos;
        if (is_scheme) {
            start = colon + 1;
            if (address.substr(start, 2) == "//") {
                auto authority_end = address.find_first_of("/?#", start + 2);
                start = authority_end == std::string_view::npos ? address.size() : authority_end;
            }
        }
    }
    auto end = address.find_first_of("?#", start);
    if (end == std::string_view::npos)
        end = address.size();
    return address.substr(start, end - start);
}

std::string page_id_of(std::string_view address)
{
    auto path = path_of(address);
    // Only leading slashes go: "//abc" becomes "abc", but "abc/" keeps its last one and so names
    // another id.
    auto first = path.find_first_not_of('/');
    if (first == std::string_view::npos)
        return {};
    return std::string(path.substr(first));
}

SchemeResponse serve_visualization(const Pages& pages, std::string_view address)
{
    SchemeResponse response;
    auto id = page_id_of(address);
    auto html = id.empty() ? std::nullopt : pages.find(id);
    if (!html) {
        response.status = 404;
        response.headers = {{"content-type", "text/plain; charset=utf-8"}};
        response.body = not_kept_text;
        return response;
    }
    response.status = 200;
    // no-store keeps the browser from saving a copy that would outlast the page's place in the
    // queue, and nosniff holds it to the declared type.
    response.headers = {
        {"content-type", "text/html; charset=utf-8"},
        {"content-security-policy", page_policy},
        {"cache-control", "no-store"},
        {"x-content-type-options", "nosniff"},
        {"referrer-policy", "no-referrer"},
    };
    // The lookup answered a copy, so moving from it leaves the kept page intact.
    response.body = std::move(*html);
    return response;
}

} // namespace lk::visualize
