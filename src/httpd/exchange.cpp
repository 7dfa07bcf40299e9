/*
 * Scans the header lines in order; the returned view points into the request, so it lasts only
 * while those headers stay unchanged.
 */
#include "httpd/exchange.h"

#include <boost/beast/core/string.hpp>

namespace lk::httpd {

std::optional<std::string_view> Request::header(std::string_view name) const
{
    for (const auto& [key, value] : headers)
        if (boost::beast::iequals(key, name))
            return std::string_view(value);
    return std::nullopt;
}

} // namespace lk::httpd
