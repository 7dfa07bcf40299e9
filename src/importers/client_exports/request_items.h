#pragma once

#include <optional>
#include <string>
#include <vector>

#include "importers/client_exports/conversion_state.h"

namespace lk::importers::client_exports {

// What a folder hands down to the items below it.
struct Inherited {
    std::vector<Json> headers;
    std::optional<std::string> authorization;
};

// Whether the resource is an Insomnia WebSocket request.
bool is_websocket_request(ExportKind kind, const Json& request);

// One request as a Postman request item, a WebSocket request with its saved
// messages (`payloads`) as the program's WebSocket request; none, with a note,
// for a request of another kind or without a method.
std::optional<Json> request_to_item(ConversionState& state, const Json& request, const Inherited& inherited,
    const std::vector<const Json*>& payloads = {});

// One folder, its children already converted, as a Postman folder item.
Json folder_to_item(ConversionState& state, const Json& folder, std::vector<Json> children);

// What the parent hands down: its headers merged onto the inherited ones, and its
// Authorization value.
Inherited inherited_by_children(ExportKind kind, const Json& parent, const Inherited& inherited);

} // namespace lk::importers::client_exports
