#pragma once

#include <string>

#include "dispatch/command.h"
#include "support/json.h"

namespace lk::commands {

using dispatch::written_answer;

// A stored page document as a value inside an answer: the text read as JSON, null
// when it does not read.
inline Json stored_document(const std::string& text)
{
    auto parsed = parse_json(text);
    return parsed.ok() ? parsed.release_value() : Json();
}

} // namespace lk::commands
