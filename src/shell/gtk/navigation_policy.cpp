/*
 * Decides by prefix and exact comparison which addresses count as the app's own and which ones
 * frames may load.
 */
#include "shell/gtk/navigation_policy.h"

#include "support/ascii_text.h"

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

} // namespace lk::shell::gtk
