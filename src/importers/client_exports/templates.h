#pragma once

#include <string>
#include <string_view>

#include "importers/client_exports/conversion_state.h"

namespace re2 {
class RE2;
}

namespace lk::importers::client_exports {

// The variable references of each tool, compiled once for the process. `\w` and
// `\s` are Unicode's word characters and white space.
const re2::RE2& insomnia_template_pattern();
const re2::RE2& hoppscotch_template_pattern();

// Every reference of the export's syntax turned into "{{name}}"; the rest of the
// text, Insomnia's template tags among it, is kept as it is.
std::string rewrite_template(ExportKind kind, std::string_view text);

} // namespace lk::importers::client_exports
