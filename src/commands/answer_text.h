#pragma once

#include <string>

#include "support/json.h"

namespace lk::commands {

// An answer written as JSON text by the stores' writers, as a value. Those
// writers always produce valid JSON.
inline Json answer_from_text(const std::string& text)
{
    auto parsed = parse_json(text);
    return parsed.ok() ? parsed.release_value() : Json();
}

} // namespace lk::commands
