#include "importers/client_exports/templates.h"

#include <re2/re2.h>

namespace lk::importers::client_exports {

namespace {

// Unicode White_Space, and word characters: letters, marks, digits, connectors.
#define LK_SPACE "[\\t\\n\\x0B\\f\\r\\x{85}\\p{Z}]"
#define LK_WORD "\\p{L}\\p{Nl}\\p{M}\\p{Nd}\\p{Pc}"

} // namespace

const RE2& insomnia_template_pattern()
{
    static const RE2 pattern("\\{\\{" LK_SPACE "*(?:_\\.)?([" LK_WORD ".$:-]+)" LK_SPACE "*\\}\\}");
    return pattern;
}

const RE2& hoppscotch_template_pattern()
{
    static const RE2 pattern("<<" LK_SPACE "*([^<>]+?)" LK_SPACE "*>>");
    return pattern;
}

#undef LK_SPACE
#undef LK_WORD

std::string rewrite_template(ExportKind kind, std::string_view text)
{
    const RE2& pattern = is_hoppscotch(kind) ? hoppscotch_template_pattern() : insomnia_template_pattern();
    std::string out(text);
    if (text.find(is_hoppscotch(kind) ? "<<" : "{{") != std::string_view::npos)
        RE2::GlobalReplace(&out, pattern, "{{\\1}}");
    return out;
}

} // namespace lk::importers::client_exports
