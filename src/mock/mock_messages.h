/*
 * Holds the texts mock servers show to people, each in English and Russian. Callers pick a wording
 * with in(language) and fill the names in braces with fill_placeholders. Both wordings of a
 * message therefore need the same placeholders, and renaming one means changing the code that
 * fills it.
 */
#pragma once

#include "support/message.h"

namespace lk::mock::messages {

// Serves both as the body of the 500 answer and as the note of the log entry.
inline constexpr Message collection_unreadable {
    "The collection cannot be read: {error}", "Не удалось прочитать коллекцию: {error}"};
inline constexpr Message no_match {"No saved example matches {call}.", "Нет сохранённого примера для {call}."};
inline constexpr Message no_examples {"“{request}” has no saved examples: save a response as an example to serve it.",
    "У «{request}» нет сохранённых примеров: сохраните ответ как пример, и сервер будет его отдавать."};
inline constexpr Message no_name {"No example named “{name}” for {call}.", "Нет примера «{name}» для {call}."};
inline constexpr Message no_status {
    "No example with status {code} for {call}.", "Нет примера со статусом {code} для {call}."};
// The unit is part of the text, so {size} takes a bare number such as "64".
inline constexpr Message body_too_large {
    "The body of the call is larger than {size} MB: the mock server does not pass it on.",
    "Тело вызова больше {size} МБ: мок-сервер его не передаёт."};
inline constexpr Message port_taken {"Port {port} is taken by another program: choose another one.",
    "Порт {port} занят другой программой: выберите другой."};
inline constexpr Message not_http {
    "“{address}” is not an http or https address.", "«{address}» — не адрес http или https."};
inline constexpr Message self_address {
    "This is the address of the mock server itself: give the address of the service.",
    "Это адрес самого мок-сервера: укажите адрес сервиса."};
// Refusals of calls that could come from a web page rather than the user's own tools.
inline constexpr Message foreign_host {"The Host header must name this computer and port {port}.",
    "Заголовок Host должен указывать этот компьютер и порт {port}."};
// Applies only while a recording is set; otherwise pages are served from the saved examples.
inline constexpr Message browser_origin {"Calls from a web page are refused while the mock server forwards or records.",
    "Пока мок-сервер пересылает или записывает вызовы, вызовы с веб-страниц не принимаются."};
inline constexpr Message second_host {
    "The call has more than one Host header.", "В вызове больше одного заголовка Host."};
// Answers with 400 when forward_url cannot join the call's target to the service's address.
inline constexpr Message not_a_path {"Only a call to a path (starting with “/”, without “#”) is forwarded.",
    "Пересылается только вызов пути (начинается с «/», без «#»)."};
// For a call that a saved example answered after all; the next message is for when none did.
inline constexpr Message forwarding_busy {
    "Too many calls are being forwarded at once ({error}): a saved example answered.",
    "Слишком много вызовов пересылается одновременно ({error}), ответил сохранённый пример."};
inline constexpr Message forwarding_busy_no_example {
    "Too many calls are being forwarded at once: {error}", "Слишком много вызовов пересылается одновременно: {error}"};
// Starts in lower case and has no full stop, so that it can stand inside another sentence, for
// instance as an {error}. transfer_lost is worded the same way.
inline constexpr Message permit_timeout {
    "no forwarding slot was free within {seconds} s", "за {seconds} с не освободилось место для пересылки"};
// The plain form; service_silent_example adds that a saved example answered instead.
inline constexpr Message service_silent {"The service did not answer: {error}", "Сервис не ответил: {error}"};
inline constexpr Message service_silent_example {"The service did not answer ({error}): a saved example answered.",
    "Сервис не ответил ({error}), ответил сохранённый пример."};
inline constexpr Message transfer_lost {"the transfer ended without a result", "передача завершилась без результата"};
// The general form with a reason filled in; the three messages after it name their own reason and
// need no {error}.
inline constexpr Message not_recorded {"Not recorded: {error}", "Не записан: {error}"};
inline constexpr Message not_recorded_disk_full {
    "Not recorded: the disk of the data folder is full.", "Не записан: диск папки данных заполнен."};
inline constexpr Message answer_too_large {
    "Not recorded: the answer is larger than {size} MB.", "Не записан: ответ больше {size} МБ."};
inline constexpr Message answer_not_text {"Not recorded: the answer is not text.", "Не записан: ответ не текстовый."};

} // namespace lk::mock::messages
