#pragma once

#include <optional>
#include <string_view>

#include "support/message.h"

namespace lk::app {

// The language of the page's settings text: "language" equal to "ru" exactly
// selects Russian; anything else, invalid JSON included, English.
Lang settings_language(std::optional<std::string_view> settings_text);

struct ZoomDecision {
    bool apply = false;
    double zoom = 1.0;
};

// The "zoom" of the settings text and whether it is applied at start:
// 0.5 <= z <= 2 and z is not 1.
ZoomDecision saved_zoom(std::optional<std::string_view> settings_text);

} // namespace lk::app
