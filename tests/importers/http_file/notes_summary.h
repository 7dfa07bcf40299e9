/*
 * Flattens the notes an .http import collects into one line of text, so that table tests can
 * compare them with a plain string. Three local helpers write scalars, counts and lists, and the
 * fields follow in a fixed order that the expected strings of the tests rely on.
 */
#pragma once

#include <string>

#include "importers/http_file/http_file_records.h"

namespace lk::testing {

// The fields of the notes that are set, as one comparable line.
inline std::string notes_summary(const importers::http_file::HttpFileNotes& notes)
{
    std::string out;
    auto add = [&](const std::string& field, const std::string& value) {
        // The space goes before each field but the first, so an empty set of notes gives "" and no
        // line ends in a space.
        out += (out.empty() ? "" : " ") + field + "=" + value;
    };
    auto count = [&](const char* field, std::uint64_t n) {
        // Zero counts are left out, so a row names just the notes it expects.
        if (n)
            add(field, std::to_string(n));
    };
    auto list = [&](const char* field, const auto& texts) {
        std::string joined;
        for (const auto& text : texts)
            joined += (joined.empty() ? "" : ",") + text;
        if (!joined.empty())
            add(field, joined);
    };
    list("missing", notes.missing_body_files);
    count("handlers", notes.response_handlers);
    count("scripts", notes.pre_request_scripts);
    // Each kind gets its own field, as in "kind:GraphQL=2 kind:gRPC=1", in the order the container
    // iterates.
    for (const auto& [kind, n] : notes.request_kinds)
        add("kind:" + kind, std::to_string(n));
    count("curl", notes.curl_commands);
    count("references", notes.response_references);
    list("dynamic", notes.unknown_dynamic_variables);
    list("settings", notes.unknown_settings);
    count("digest", notes.digest_auth);
    count("unknown_folder", notes.unknown_folder_bodies);
    list("conflicts", notes.conflicting_variables);
    return out;
}

} // namespace lk::testing
