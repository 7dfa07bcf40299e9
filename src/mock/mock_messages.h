#pragma once

#include "support/message.h"

namespace lk::mock::messages {

inline constexpr Message collection_unreadable{"The collection cannot be read: {error}",
                                               "Не удалось прочитать коллекцию: {error}"};
inline constexpr Message no_match{"No saved example matches {call}.", "Нет сохранённого примера для {call}."};
inline constexpr Message no_examples{
    "“{request}” has no saved examples: save a response as an example to serve it.",
    "У «{request}» нет сохранённых примеров: сохраните ответ как пример, и сервер будет его отдавать."};
inline constexpr Message no_name{"No example named “{name}” for {call}.", "Нет примера «{name}» для {call}."};
inline constexpr Message no_status{"No example with status {code} for {call}.",
                                   "Нет примера со статусом {code} для {call}."};
inline constexpr Message body_too_large{"The body of the call is larger than {size} MB: the mock server does not pass it on.",
                                        "Тело вызова больше {size} МБ: мок-сервер его не передаёт."};
inline constexpr Message port_taken{"Port {port} is taken by another program: choose another one.",
                                    "Порт {port} занят другой программой: выберите другой."};
inline constexpr Message not_http{"“{address}” is not an http or https address.",
                                  "«{address}» — не адрес http или https."};
inline constexpr Message self_address{"This is the address of the mock server itself: give the address of the service.",
                                      "Это адрес самого мок-сервера: укажите адрес сервиса."};
// Refusals of calls that could come from a web page rather than the user's own tools.
inline constexpr Message foreign_host{"The Host header must name this computer and port {port}.",
                                      "Заголовок Host должен указывать этот компьютер и порт {port}."};
inline constexpr Message browser_origin{
    "Calls from a web page are refused while the mock server forwards or records.",
    "Пока мок-сервер пересылает или записывает вызовы, вызовы с веб-страниц не принимаются."};
inline constexpr Message forwarding_busy{"Too many calls are being forwarded: answered from the saved examples.",
                                       "Слишком много вызовов пересылается: ответ из сохранённых примеров."};
inline constexpr Message service_silent{"The service did not answer ({error}): answered from the saved examples.",
                                        "Сервис не ответил ({error}): ответ из сохранённых примеров."};

} // namespace lk::mock::messages
