/*
 * Picks the language by substring, ignoring ASCII case; the list order decides ties, so
 * "application/xhtml+xml" gives xml, not html.
 */
#include "importers/har/content_language.h"

#include "support/ascii_text.h"

namespace lk::importers::har {

std::string language_of_content_type(std::string_view content_type)
{
    const auto lower = ascii_lower(content_type);
    for (const char* language : {"json", "xml", "html", "javascript"})
        if (lower.find(language) != std::string::npos)
            return language;
    return "text";
}

} // namespace lk::importers::har
