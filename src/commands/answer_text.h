#pragma once

#include <string>

#include "dispatch/command.h"
#include "support/json.h"

namespace lk::commands {

// An answer the stores' writers wrote as JSON text, passed to the page as is.
inline dispatch::CommandValue written_answer(std::string text)
{
    return dispatch::CommandValue(dispatch::WrittenJson {std::move(text)});
}

// A stored page document as a value inside an answer: the text read as JSON, null
// when it does not read.
inline Json stored_document(const std::string& text)
{
    auto parsed = parse_json(text);
    return parsed.ok() ? parsed.release_value() : Json();
}

} // namespace lk::commands
