/*
 * Holds the texts shown to the user as compile-time pairs, English first and Russian second, from
 * which `Message::in` picks by language. Names in braces are slots that the client fills through
 * `fill_placeholders`, so both languages of a text must use the same slot names as the call that
 * fills them.
 */
#pragma once

#include "support/message.h"

// Every text of the Postman API client, the account listing and the import.
namespace lk::postman_api::texts {

inline constexpr Message enter_key {"Enter the API key.", "Введите API-ключ."};
inline constexpr Message key_has_spaces {"The API key has spaces or line breaks in it. Copy it from Postman again.",
    "В API-ключе есть пробелы или переводы строк. Скопируйте его из Postman ещё раз."};
inline constexpr Message insecure_base {
    "The Postman API address must begin with https:// (http:// only on this computer): {base}",
    "Адрес Postman API должен начинаться с https:// (http:// — только на этом компьютере): {base}"};

inline constexpr Message cannot_reach {"Cannot reach the Postman API: {e}", "Не удалось связаться с Postman API: {e}"};
inline constexpr Message key_refused {
    "Postman did not accept the API key. Check it, or create a new one in Postman: Settings → API keys.",
    "Postman не принял API-ключ. Проверьте его или создайте новый в Postman: Settings → API keys."};
inline constexpr Message no_access {"Postman gives no access to it.", "Postman не даёт к нему доступа."};
inline constexpr Message not_found {"Not found in Postman: it may have been deleted or moved.",
    "Не найдено в Postman: возможно, удалено или перенесено."};
inline constexpr Message rate_limited {"Postman's API limit is reached.", "Достигнут лимит Postman API."};
// Starts with a space because it is appended to the rate limit text, after the service's own
// detail if there is one.
inline constexpr Message try_again_in {" Try again in {s} s.", " Попробуйте ещё раз через {s} с."};
inline constexpr Message answered_status {"The Postman API answered {status}.", "Postman API ответил {status}."};
inline constexpr Message server_failed {
    "The Postman API answered {status}. Try again later.", "Postman API ответил {status}. Попробуйте позже."};
inline constexpr Message not_json {
    "The Postman API answered with something other than JSON: {e}", "Postman API ответил не в формате JSON: {e}"};
// {n} is the limit divided by 1024 * 1024 and rounded down, so the default limit shows as 256.
inline constexpr Message answer_too_large {
    "The Postman API's answer is larger than {n} MB.", "Ответ Postman API больше {n} МБ."};

inline constexpr Message not_an_id {"Not a Postman id.", "Это не идентификатор Postman."};
inline constexpr Message unknown_kind {"Unknown kind of item.", "Неизвестный вид элемента."};
// Ends the whole import as its error, unlike the texts stored per pick.
inline constexpr Message cancelled {"The import was cancelled.", "Импорт отменён."};
// "Above" holds because failures are kept in pick order, so the one that halted the run comes just
// before these.
inline constexpr Message stopped_above {
    "Not downloaded: the import stopped at the error above.", "Не загружено: импорт остановился на ошибке выше."};

} // namespace lk::postman_api::texts
