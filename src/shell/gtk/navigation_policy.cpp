#include "shell/gtk/navigation_policy.h"

#include <initializer_list>

#include "support/ascii_text.h"
#include "support/utf8.h"

namespace lk::shell::gtk {

static bool starts_with_any_case(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && ascii_lower(text.substr(0, prefix.size())) == prefix;
}

bool is_app_address(std::string_view uri)
{
    return uri.starts_with(app_origin) && uri.substr(app_origin.size()).starts_with("/");
}

bool may_load_in_frame(std::string_view uri)
{
    if (is_app_address(uri) || uri == "about:blank" || uri == "about:srcdoc")
        return true;
    return starts_with_any_case(uri, "lkviz:") || starts_with_any_case(uri, "blob:");
}

bool is_openable_link(std::string_view uri)
{
    bool scheme = false;
    for (std::string_view prefix : {"http://", "https://", "mailto:"})
        scheme = scheme || starts_with_any_case(uri, prefix);
    if (!scheme)
        return false;
    for (std::size_t i = 0; i < uri.size();) {
        char32_t code = 0;
        std::size_t length = utf8_sequence(uri, i, &code);
        bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
        if (length == 0 || control || is_unicode_white_space(code))
            return false;
        i += length;
    }
    return true;
}

} // namespace lk::shell::gtk
