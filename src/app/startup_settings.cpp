/*
 * Reads two start-up choices out of the raw settings text, each function parsing it independently
 * and falling back to its default when the text is absent, is not a JSON object or holds a value
 * of the wrong type.
 */
#include "app/startup_settings.h"

#include <cmath>
#include <limits>

#include "support/json.h"

namespace lk::app {

static std::optional<Json> settings_object(std::optional<std::string_view> text)
{
    if (!text)
        return std::nullopt;
    auto parsed = parse_json(*text);
    if (parsed.is_error() || !parsed.value().is_object())
        return std::nullopt;
    return parsed.release_value();
}

Lang settings_language(std::optional<std::string_view> settings_text)
{
    auto settings = settings_object(settings_text);
    if (!settings)
        return Lang::En;
    auto it = settings->find("language");
    // The type test must come before get, which throws on a mismatch.
    if (it == settings->end() || !it->is_string())
        return Lang::En;
    return it->get<std::string>() == "ru" ? Lang::Ru : Lang::En;
}

ZoomDecision saved_zoom(std::optional<std::string_view> settings_text)
{
    auto settings = settings_object(settings_text);
    if (!settings)
        return {};
    auto it = settings->find("zoom");
    if (it == settings->end() || !it->is_number())
        return {};
    double zoom = it->get<double>();
    // A stored 1 or 1.0 needs no call to the shell; 0.5 and 2.0 are still applied, and 2.5 is not.
    bool apply = zoom >= 0.5 && zoom <= 2.0 && std::fabs(zoom - 1.0) > std::numeric_limits<double>::epsilon();
    // An out-of-range zoom is returned as read, so callers must check apply before using it.
    return {apply, zoom};
}

} // namespace lk::app
