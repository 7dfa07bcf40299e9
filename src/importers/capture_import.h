#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "importers/captures/capture_entries.h"
#include "importers/importer.h"
#include "support/json.h"

namespace lk::importers {

// Converts a HAR log, notes what was left out and writes the collection.
VoidResult import_har(Importer& importer, const std::string& source, const Json& document,
    const std::optional<std::string>& capture_label = std::nullopt);

// The entries of another capture tool's session, imported as a HAR log.
VoidResult import_capture(
    Importer& importer, const std::string& source, captures::CaptureEntries capture, const std::string& capture_label);

// A Fiddler session archive, read from its ZIP bytes.
VoidResult import_fiddler_archive(Importer& importer, const std::string& source, std::string_view bytes);

// A Charles JSON session.
VoidResult import_charles_session(Importer& importer, const std::string& source, const Json& document);

} // namespace lk::importers
