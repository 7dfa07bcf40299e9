#include "importers/har/urlencoded.h"

#include <string>

#include "support/query_pairs.h"
#include "support/utf8.h"

namespace lk::importers::har {

static int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// '+' as a space, percent escapes decoded; invalid UTF-8 replaced.
static std::string decode_form_text(std::string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            bytes.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
            bytes.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
            i += 2;
        } else {
            bytes.push_back(c);
        }
    }
    return lossy_utf8(bytes);
}

Json urlencoded_rows(std::string_view text)
{
    Json rows = Json::array();
    for (const auto& [name, value] : split_query_pairs(text))
        rows.push_back(Json {{"key", decode_form_text(name)}, {"value", decode_form_text(value)}});
    return rows;
}

} // namespace lk::importers::har
