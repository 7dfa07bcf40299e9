/*
 * Holds the import texts as compile-time constants, each a pair with English first and Russian
 * second. Names in braces are placeholders for the code that shows the text, as with {n} or {e};
 * both languages of a pair must use the same names, though they may place them differently. Being
 * inline constexpr, the constants can be included by many source files without a second
 * definition. A text shown as it stands, without filling, must hold no placeholder.
 */
#pragma once

#include "support/message.h"

// Every text the import pipeline shows, in English and Russian.
namespace lk::importers::texts {

inline constexpr Message cannot_read_file {"Cannot read the file: {e}", "Не удалось прочитать файл: {e}"};
// The limit is written into both texts, unlike the {limit} of the budgets further down, so a
// change of the limit means editing the words here.
inline constexpr Message file_too_large {"The file is larger than 256 MB", "Файл больше 256 МБ"};
// {n} is the depth limit itself and not the depth of the folder that was met.
inline constexpr Message folder_too_deep {
    "Folders nested more than {n} deep are not read", "Папки глубже {n} уровней не читаются"};
inline constexpr Message cannot_read_folder {"Cannot read the folder: {e}", "Не удалось прочитать папку: {e}"};
// Used with http_env_settings_note by import_folder_environments, which picks the language of this
// text without filling anything in; the number of settings is passed beside it.
inline constexpr Message http_env_settings_feature {
    "Settings of environments of HTTP files", "Настройки окружений HTTP-файлов"};
inline constexpr Message http_env_settings_note {
    "Left out: an environment of Larkspire keeps values, not settings such as an auth configuration.",
    "Пропущены: окружение Larkspire хранит значения, а не настройки вроде конфигурации авторизации."};

inline constexpr Message unrecognized_format {"Unrecognized import format", "Неизвестный формат импорта"};
inline constexpr Message postman_v1_collection {
    "Postman collection format v1 is not supported. Export it from Postman again as Collection v2.1.",
    "Формат коллекций Postman v1 не поддерживается. Выгрузите коллекцию из Postman заново как Collection v2.1."};
// The arrows and menu names follow Postman's own English menu and stay untranslated in the Russian
// text, so that the reader can find them there.
inline constexpr Message postman_v1_dump {
    "Old Postman data dump (v1) is not supported. Export the data again in Postman: Settings → Data → Export Data.",
    "Старая выгрузка данных Postman (v1) не поддерживается. Выгрузите данные заново в Postman: Settings → Data → "
    "Export Data."};
// A recognised format whose converter is not part of this build yet.
inline constexpr Message not_converted_yet {"Recognised as {format}, but Larkspire does not import it yet",
    "Распознано как {format}, но Larkspire пока не импортирует этот формат"};

// {e} takes the details of the error, which follow a colon in both languages and so need no
// agreement with the sentence around them.
inline constexpr Message broken_json {"Broken JSON: {e}", "Повреждённый JSON: {e}"};
// The number 127 stands twice in each language and has to change in all four places together. The
// place of the error comes in as {line} and {column}. The literals are joined by the compiler with
// nothing between them, so the space before each break has to stay.
inline constexpr Message json_too_deep {"Nested too deep: values go more than 127 levels deep at line {line} column "
                                        "{column}, and Larkspire reads 127 at most",
    "Слишком глубокая вложенность: значения уходят глубже 127 уровней в строке {line}, столбце {column}, а Larkspire "
    "читает не больше 127"};
inline constexpr Message not_http_environments {"Not environments of HTTP files", "Это не окружения HTTP-файлов"};
inline constexpr Message binary_charles {
    "Binary Charles sessions must be exported from Charles as JSON (.chlsj) or HAR.",
    "Экспортируйте двоичную сессию из Charles в JSON (.chlsj) или HAR."};
inline constexpr Message broken_yaml {"Broken YAML: {e}", "Повреждённый YAML: {e}"};
// <name> and <имя> are shown to the reader as written; only names in curly braces are
// placeholders.
inline constexpr Message v3_single_file {
    "A file of a Postman v3 collection: import the collection's folder (postman/collections/<name>) or a .zip of it",
    "Файл коллекции Postman v3: импортируйте папку коллекции (postman/collections/<имя>) или .zip с ней"};
inline constexpr Message not_json_yaml_zip {"Not a JSON, YAML or ZIP file", "Это не JSON, не YAML и не ZIP"};
inline constexpr Message broken_v3_definition {
    "Broken YAML in the collection's definition: {e}", "Повреждённый YAML в описании коллекции: {e}"};

inline constexpr Message nested_archive {"Nested archives are not imported", "Вложенные архивы не импортируются"};
inline constexpr Message cannot_open_zip {"Cannot open the ZIP archive: {e}", "Не удалось открыть ZIP-архив: {e}"};
// Differs from cannot_open_zip in what failed: there the archive as a whole, here a read from one
// that is already open.
inline constexpr Message cannot_read_archive {
    "Cannot read from the archive: {e}", "Не удалось прочитать из архива: {e}"};
inline constexpr Message cannot_unpack {"Cannot unpack: {e}", "Не удалось распаковать: {e}"};
// Archive budgets: what a whole import may unpack.
inline constexpr Message archive_bytes_budget {
    "Not unpacked: the archives of this import hold more than {limit} MB in all",
    "Не распаковано: в архивах этого импорта больше {limit} МБ в сумме"};
// {limit} is a number of entries here and a number of megabytes in archive_bytes_budget, so the
// two values must not be swapped.
inline constexpr Message archive_entries_budget {
    "Not unpacked: the archives of this import hold more than {limit} entries in all",
    "Не распаковано: в архивах этого импорта больше {limit} файлов в сумме"};
// The same budget for the files of chosen folders.
inline constexpr Message folder_bytes_budget {
    "Not read, nor the files after it: the folders of this import hold more than {limit} MB in all",
    "Не прочитан, как и файлы после него: в папках этого импорта больше {limit} МБ в сумме"};
// Says that later files are left out as well, which the archive texts do not say; the wording
// holds only while reading stops at the first file over the budget.
inline constexpr Message folder_entries_budget {
    "Not read, nor the files after it: the folders of this import hold more than {limit} files in all",
    "Не прочитан, как и файлы после него: в папках этого импорта больше {limit} файлов в сумме"};
inline constexpr Message link_leaves_folder {
    "Not read: a link that leads out of the chosen folder", "Не прочитано: ссылка ведёт за пределы выбранной папки"};
// The quotes around the two dots are escaped because they belong to the text shown.
inline constexpr Message unsafe_entry_name {
    "Not unpacked: the name is absolute or leads out of the archive with \"..\"",
    "Не распаковано: имя абсолютное или выводит из архива через \"..\""};
inline constexpr Message repeated_entry_name {"Not unpacked: the archive holds another entry of this name",
    "Не распаковано: в архиве уже есть файл с таким именем"};

// From here to untitled_request the texts are names and not sentences, so they carry no full stop
// and no placeholder.
inline constexpr Message untitled_environment {"Untitled environment", "Окружение без названия"};
inline constexpr Message globals_name {"Globals", "Глобальные переменные"};
inline constexpr Message untitled_collection {"Untitled collection", "Коллекция без названия"};
inline constexpr Message untitled_folder {"Untitled folder", "Папка без названия"};
inline constexpr Message untitled_request {"Untitled request", "Запрос без названия"};
inline constexpr Message not_an_object {
    "Skipped an element that is not an object", "Пропущен элемент, который не является объектом"};
inline constexpr Message neither_folder_nor_request {
    "Skipped an element that is neither a folder nor a request", "Пропущен элемент, который не папка и не запрос"};
// The Russian text puts {n} after a colon, since a Russian noun would otherwise have to change its
// form with the number; the English one settles it with "(s)". This is the total, while
// file_reference_place names a single path.
inline constexpr Message file_references {
    "{n} file reference(s) in request bodies. The paths are kept as is: make sure the files exist on this computer.",
    "Ссылок на файлы в телах запросов: {n}. Пути сохранены как есть: проверьте, что файлы есть на этом компьютере."};
inline constexpr Message file_reference_place {
    "Refers to a local file, kept as a path: {path}", "Ссылается на локальный файл, путь сохранён: {path}"};
// Covers a list that is absent altogether; collection_items_misnamed is the narrower case where
// the elements are there under “items”, and tells how many went unread.
inline constexpr Message collection_without_items {
    "The collection has no “item” list, so no requests or folders were read",
    "В коллекции нет списка «item», поэтому запросы и папки не прочитаны"};
inline constexpr Message collection_items_misnamed {
    "The collection has “items” where the format has “item”: its {n} element(s) were not read",
    "В коллекции «items» вместо «item» этого формата: её элементы ({n}) не прочитаны"};
// Starts with a space because it is made to follow a name directly: "Orders" becomes "Orders
// (imported)".
inline constexpr Message copy_suffix {" (imported)", " (из импорта)"};

inline constexpr Message priority_feature {"Scripts: {name}", "Скрипты: {name}"};
inline constexpr Message request_settings_feature {"Request settings", "Настройки запроса"};
// {keys} stands in the note and not in the feature, so the heading stays the same whichever
// settings were met.
inline constexpr Message request_settings_note {"Request settings kept but not applied yet: {keys}.",
    "Настройки запроса сохранены, но пока не применяются: {keys}."};
inline constexpr Message v3_fields_feature {"Fields of Postman v3 files", "Поля файлов Postman v3"};
inline constexpr Message v3_fields_note {
    "Kept with the collection but not used: {keys}.", "Сохранены с коллекцией, но не используются: {keys}."};

inline constexpr Message pasted_text {"Pasted text", "Вставленный текст"};
inline constexpr Message no_longer_waiting {
    "This import is no longer waiting: start it again.", "Этот импорт больше не ждёт решения: начните его заново."};
// {reason} takes a text that reads on after a colon, such as pending_too_large, which for this
// starts in lower case and has no full stop.
inline constexpr Message cannot_keep_pending {
    "Cannot keep the import for your decisions: {reason}", "Не удалось сохранить импорт до вашего решения: {reason}"};
// {n} is the number of imports already waiting, without the one being refused.
inline constexpr Message too_many_pending {"{n} imports already wait for decisions; apply or cancel one of them",
    "Решения ждут уже {n} импортов: примените или отмените один из них"};
inline constexpr Message pending_too_large {
    "the files of the import are larger than {limit} MB", "файлы импорта больше {limit} МБ"};

inline constexpr Message v3_not_a_request {
    "{file}: “{kind}” is not a request; the file is left out", "{file}: «{kind}» — не запрос, файл пропущен"};
// A fragment in lower case, like v3_yaml_body, worded to stand inside the brackets of
// v3_deviations. Its own {field} has to be filled before it is put there.
inline constexpr Message v3_map_for_list {"{field}: a map in place of a list", "{field}: словарь вместо списка"};
inline constexpr Message v3_yaml_body {"body: YAML in place of text", "тело: YAML вместо текста"};
// With {what} as "body: YAML in place of text" and {n} as 2 it begins "Written otherwise than
// Postman v3 says (body: YAML in place of text), 2 time(s)". {places} holds examples, so it may be
// shorter than {n} suggests.
inline constexpr Message v3_deviations {
    "Written otherwise than Postman v3 says ({what}), {n} time(s) — read anyway. For example: {places}.",
    "Записано не так, как в формате Postman v3 ({what}), раз: {n} — прочитано всё равно. Например: {places}."};
// Worded exactly like kinds_feature in http_file_import.cpp but a separate constant, so a change
// here does not reach the requests of HTTP files.
inline constexpr Message requests_feature {"Requests: {kind}", "Запросы: {kind}"};
inline constexpr Message v3_requests_note {
    "Not imported: Larkspire has no such requests yet. Their files are kept with the collection.",
    "Не импортированы: таких запросов в Larkspire пока нет. Их файлы сохранены с коллекцией."};
inline constexpr Message auth_by_rules_feature {"Auth chosen by rules", "Авторизация по правилам"};
inline constexpr Message auth_by_rules_note {"Every request takes the first credential set; the others are kept.",
    "Все запросы берут первый набор, остальные сохранены."};
inline constexpr Message other_scripts_feature {"Scripts of {kind} requests", "Скрипты запросов {kind}"};
inline constexpr Message other_scripts_note {"Kept with the collection; they run for requests Larkspire does not have.",
    "Сохранены с коллекцией: они выполняются для запросов, которых в Larkspire нет."};
inline constexpr Message run_request_note {
    "Larkspire runs scripts, but not this yet: a script stops with an error where it uses it.",
    "Larkspire выполняет скрипты, но этого пока не умеет: скрипт останавливается с ошибкой там, где это используется."};
inline constexpr Message vault_feature {"Secrets from a vault", "Секреты из хранилищ"};
// The Russian text is split over two literals; the space that ends the first keeps the words
// apart.
inline constexpr Message vault_note {
    "The values are not in the files: the variables come empty. Fill them in Larkspire, in its vault for example.",
    "Значений в файлах нет: переменные импортированы пустыми. Заполните их в Larkspire, например в его хранилище "
    "секретов."};
inline constexpr Message ws_examples_feature {"Examples of WebSocket requests", "Примеры WebSocket-запросов"};
inline constexpr Message ws_examples_note {
    "Not imported: Larkspire keeps examples of HTTP responses. Their files are kept with the request.",
    "Не импортированы: Larkspire хранит примеры HTTP-ответов. Их файлы сохранены с запросом."};
// queryParams is the name of a field and is left as it is in both languages.
inline constexpr Message url_query_mismatch {"The URL and queryParams differ: the URL is built from queryParams",
    "Адрес и queryParams расходятся: адрес собран по queryParams"};

} // namespace lk::importers::texts
