#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "importers/client_exports/conversion_state.h"

namespace lk::importers::client_exports {

// What Insomnia's template tags ("{% name arguments %}") in a request ask for.
struct TemplateTags {
    bool other_tags = false; // tags other than response tags
    std::vector<std::string> response_fields; // where response tags were met, each once
    std::vector<std::string> response_requests; // ids the response tags take values from, each once
};

// The tags of one text, met in the named field.
void scan_template_tags(std::string_view text, const std::string& field, TemplateTags& tags);

// The tags of every text of a converted request: its URL, headers, body and auth,
// and the saved messages of a WebSocket request.
TemplateTags request_template_tags(Lang language, const Json& request_object, const Json* messages = nullptr);

// Notes the tags at the item's name: each response tag with the requests it
// refers to and where it is, any other tag as a template expression to convert.
void note_template_tags(ConversionState& state, std::string_view name, const TemplateTags& tags);

// The tags in the values of variables, noted at the name of their environment or collection.
void note_variable_tags(ConversionState& state, std::string_view name, const std::vector<Json>& variables);

} // namespace lk::importers::client_exports
