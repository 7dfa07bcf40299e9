/*
 * Supplies both ends of an export: the kept object to start from, cleared of bookkeeping keys, and
 * the final text.
 */
#include "export/kept_object.h"

namespace lk::exporting {

Json kept_postman_object(const std::optional<std::string>& kept_text)
{
    if (!kept_text)
        return Json::object();
    auto parsed = parse_json(*kept_text);
    if (!parsed.ok() || !parsed.value().is_object())
        return Json::object();
    Json object = std::move(parsed.value());
    object.erase("_postman_v3");
    object.erase("_larkspire");
    return object;
}

Result<std::string> export_json_text(const Json& document)
{
    // Strict handling makes dump throw on invalid UTF-8; the exception is turned into an error
    // result here.
    try {
        return document.dump(2, ' ', false, Json::error_handler_t::strict);
    } catch (const Json::exception& error) {
        return AppError::json(error.what());
    }
}

} // namespace lk::exporting
