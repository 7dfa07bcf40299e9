/*
 * Holds the texts of the notes made while converting Postman data, each as an English and a
 * Russian wording in that order. Code picks one by language and then fills in the placeholders.
 */
#pragma once

#include "support/message.h"

namespace lk::postman::messages {

inline constexpr Message request_without_data {
    "The request has no data; created an empty GET request",
    "У запроса нет данных: создан пустой GET-запрос",
};
// The placeholder name must be spelled the same in both languages, because it is looked up by
// name.
inline constexpr Message body_mode_unsupported {
    "Body mode \"{mode}\" is not supported; the body is kept but not sent",
    "Режим тела «{mode}» не поддерживается: тело сохранено, но не отправляется",
};
inline constexpr Message body_turned_off {
    "The body was turned off in Postman; it is kept but not sent",
    "Тело было выключено в Postman: оно сохранено, но не отправляется",
};
// unsupported_auth fills in {kind} with a readable label, or the raw type if it has none.
inline constexpr Message auth_feature {"Auth: {kind}", "Авторизация: {kind}"};
inline constexpr Message auth_kept_note {
    "Settings are kept, but requests are sent without this auth for now.",
    "Настройки сохранены, но пока запросы отправляются без этой авторизации.",
};
inline constexpr Message scripts_feature {"Scripts: {name}", "Скрипты: {name}"};
inline constexpr Message scripts_require_note {
    "Larkspire runs scripts, but not this yet: a script stops with an error where it uses it.",
    "Larkspire выполняет скрипты, но этого пока не умеет: скрипт останавливается с ошибкой там, где это используется.",
};

} // namespace lk::postman::messages
