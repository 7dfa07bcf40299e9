#include "importers/client_exports/templates.h"

#include <re2/re2.h>

namespace lk::importers::client_exports {

// RE2's own \s and \w are ASCII only, so Unicode's White_Space and word
// characters (letters, marks, digits, connectors) are spelled out as classes.

const RE2& insomnia_template_pattern()
{
    static const RE2 pattern(
        R"(\{\{[\t\n\x0B\f\r\x{85}\p{Z}]*(?:_\.)?([\p{L}\p{Nl}\p{M}\p{Nd}\p{Pc}.$:-]+)[\t\n\x0B\f\r\x{85}\p{Z}]*\}\})");
    return pattern;
}

const RE2& hoppscotch_template_pattern()
{
    static const RE2 pattern(R"(<<[\t\n\x0B\f\r\x{85}\p{Z}]*([^<>]+?)[\t\n\x0B\f\r\x{85}\p{Z}]*>>)");
    return pattern;
}

std::string rewrite_template(ExportKind kind, std::string_view text)
{
    const bool hoppscotch = is_hoppscotch(kind);
    std::string out(text);
    if (text.find(hoppscotch ? "<<" : "{{") != std::string_view::npos)
        RE2::GlobalReplace(&out, hoppscotch ? hoppscotch_template_pattern() : insomnia_template_pattern(), "{{\\1}}");
    return out;
}

} // namespace lk::importers::client_exports
