/*
 * Carries decoded .http documents and their environment folders into the shared Importer. Request
 * files are parsed together into one Postman collection, their notes become unsupported features
 * and warnings, and the collection goes on to the collection writer. Environments take a path of
 * their own, folder by folder, as documents for the environment importer. Both paths set the
 * importer's source or schema label before the call that stores, and a failure there is returned
 * to the caller.
 */
#include "importers/http_file_import.h"

#include "importers/collection_writer.h"
#include "importers/environment_import.h"
#include "importers/http_file/http_environments.h"
#include "importers/http_file/http_file_parser.h"
#include "importers/import_messages.h"

namespace lk::importers {

namespace {

namespace http_texts {
// The features passed to count() are only picked by language and never filled in, so they must
// hold no {placeholder}.
inline constexpr Message handlers_feature {"Response handlers of HTTP files", "Обработчики ответов HTTP-файлов"};
inline constexpr Message handlers_note {
    "Not carried over: their code is the client's own. Write such checks as tests of the request.",
    "Не переносятся: их код — для своего клиента. Такие проверки пишутся тестами запроса."};
inline constexpr Message scripts_feature {
    "Scripts before requests of HTTP files", "Скрипты перед запросами HTTP-файлов"};
inline constexpr Message scripts_note {
    "Not carried over: their code is the client's own. Write it as a pre-request script.",
    "Не переносятся: их код — для своего клиента. Его пишут скриптом перед запросом."};
// One feature for each kind of request: report_notes fills {kind}, so this text goes through
// localized_message and not through count().
inline constexpr Message kinds_feature {"Requests: {kind}", "Запросы: {kind}"};
inline constexpr Message kinds_note {
    "Not imported: only HTTP requests are.", "Не импортированы: импортируются только HTTP-запросы."};
inline constexpr Message curl_feature {"cURL commands in HTTP files", "Команды cURL в HTTP-файлах"};
inline constexpr Message curl_note {"Not imported: paste such a command into the address of a request instead.",
    "Не импортированы: такую команду можно вставить в адрес запроса."};
inline constexpr Message references_feature {
    "Values from the responses of other requests", "Значения из ответов других запросов"};
inline constexpr Message references_note {
    "Kept as written: set such a value from the response with a test script, pm.environment.set().",
    "Оставлены как есть: такое значение задаётся из ответа скриптом теста, pm.environment.set()."};
// {list} is filled by warn_list with the joined names; a text given to warn_list needs a
// placeholder of exactly this name in both languages.
inline constexpr Message unknown_dynamic {"Dynamic variables Larkspire does not have stay as written: {list}",
    "Динамические переменные, которых в Larkspire нет, оставлены как есть: {list}"};
inline constexpr Message unknown_settings {"Settings of requests that Larkspire does not take: {list}",
    "Настройки запросов, которых Larkspire не учитывает: {list}"};
inline constexpr Message digest_feature {"Auth: Digest", "Авторизация: Digest"};
inline constexpr Message digest_note {"Requests go without this auth: set it up in Larkspire.",
    "Запросы уходят без этой авторизации: настройте её в Larkspire."};
inline constexpr Message missing_bodies {
    "Bodies from files that are not there: {list}", "Тела из файлов, которых нет: {list}"};
// Takes a number where missing_bodies takes a list, because the note behind it is a counter and
// holds no paths.
inline constexpr Message unknown_folder_bodies {
    "Bodies from files with paths relative to a file whose folder is unknown: {n}. Choose the files in Larkspire",
    "Тела из файлов с путями от файла, папка которого неизвестна: {n}. Выберите файлы в Larkspire"};
inline constexpr Message conflicting_variables {
    "Variables the files give different values, the first one taken: {list}",
    "Переменные, которым файлы дают разные значения, — взято первое: {list}"};
inline constexpr Message stored_as_secrets {"Values of the private environment file stored as secrets: {list}",
    "Значения из закрытого файла окружений сохранены как секреты: {list}"};
inline constexpr Message lines_without_url {"Lines with a method but no URL, so no request was made of them: {list}",
    "Строки с методом, но без адреса, — запросы из них не созданы: {list}"};
inline constexpr Message line_of_method {"{method} (line {n})", "{method} (строка {n})"};
inline constexpr Message files_without_requests {
    "No request found in: {list}", "Не найдено ни одного запроса в: {list}"};
} // namespace http_texts

// Puts the prefix before each text and ", " between them: "timeout" and "no-log" with the prefix
// "@" give "@timeout, @no-log". An empty container gives an empty string.
template <typename Texts>
std::string joined(const Texts& texts, std::string_view prefix = {})
{
    std::string out;
    for (const auto& text : texts) {
        if (!out.empty())
            out.append(", ");
        out.append(prefix).append(text);
    }
    return out;
}

// Zero adds nothing, so callers can pass each counter without checking it. The feature is turned
// into the run's language here, while the note is handed on with both languages.
void count(Importer& importer, const Place& place, std::uint64_t n, const Message& feature, const Message& note)
{
    if (n > 0)
        note_unsupported(importer, pick_message(importer.language, feature), n, note, place);
}

// An empty container adds no warning, which spares the reader a message that ends in a bare colon.
template <typename Texts>
void warn_list(
    Importer& importer, const Place& place, const Texts& texts, const Message& message, std::string_view prefix = {})
{
    if (!texts.empty())
        add_warning(importer, place, localized_message(importer.language, message, {{"list", joined(texts, prefix)}}));
}

// Goes through the notes in a fixed order, so the report lists them alike on each run. A new field
// of HttpFileNotes stays out of the report until it gets a line here.
void report_notes(Importer& importer, const Place& place, const http_file::HttpFileNotes& notes)
{
    const Lang lang = importer.language;
    count(importer, place, notes.response_handlers, http_texts::handlers_feature, http_texts::handlers_note);
    count(importer, place, notes.pre_request_scripts, http_texts::scripts_feature, http_texts::scripts_note);
    // Each kind becomes a feature of its own: the kind "WS" met twice gives "Requests: WS" with
    // the count 2.
    for (const auto& [kind, n] : notes.request_kinds)
        note_unsupported(importer, localized_message(lang, http_texts::kinds_feature, {{"kind", kind}}), n,
            http_texts::kinds_note, place);
    count(importer, place, notes.curl_commands, http_texts::curl_feature, http_texts::curl_note);
    count(importer, place, notes.response_references, http_texts::references_feature, http_texts::references_note);
    warn_list(importer, place, notes.unknown_dynamic_variables, http_texts::unknown_dynamic);
    warn_list(importer, place, notes.unknown_settings, http_texts::unknown_settings, "@");
    count(importer, place, notes.digest_auth, http_texts::digest_feature, http_texts::digest_note);
    warn_list(importer, place, notes.missing_body_files, http_texts::missing_bodies);
    // warn_list does not fit here, since the value is a number for {n}; the check for zero is
    // therefore made by hand.
    if (notes.unknown_folder_bodies > 0)
        add_warning(importer, place,
            localized_message(
                lang, http_texts::unknown_folder_bodies, {{"n", std::to_string(notes.unknown_folder_bodies)}}));
    warn_list(importer, place, notes.conflicting_variables, http_texts::conflicting_variables);
    // The pairs of method and line are turned into texts first, because joined() can only append
    // strings.
    std::vector<std::string> lines;
    for (const auto& [method, line] : notes.lines_without_url)
        lines.push_back(
            localized_message(lang, http_texts::line_of_method, {{"method", method}, {"n", std::to_string(line)}}));
    warn_list(importer, place, lines, http_texts::lines_without_url);
    warn_list(importer, place, notes.files_without_requests, http_texts::files_without_requests);
}

http_file::HttpFileEnvironments environments_of(const HttpEnvironmentFolder& folder)
{
    http_file::HttpFileEnvironments out;
    // The values keep their order and their private mark, which travels with each value. An
    // environment without values gets no entry, as out[name] is reached only in the inner loop.
    for (const auto& [name, values] : folder.environments)
        for (const auto& value : values)
            out[name].push_back({value.name, value.value, value.is_private});
    return out;
}

// The keys of an environment document whose values are stored as secrets.
std::vector<std::string> secret_keys(const Json& document)
{
    std::vector<std::string> keys;
    for (const auto& value : document["values"])
        if (value["type"] == "secret")
            keys.push_back(value["key"].get<std::string>());
    return keys;
}

VoidResult import_folder_environments(
    Importer& importer, const std::string& folder_key, const HttpEnvironmentFolder& folder)
{
    // The folder's key becomes part of the path shown: "api" gives "api/http-client.env.json", and
    // an empty key gives the bare file name. Values of the private file are reported under this
    // name too.
    auto source = folder_key.empty() ? std::string("http-client.env.json") : folder_key + "/http-client.env.json";
    importer.source = source;
    if (folder.settings_count > 0)
        note_unsupported(importer, pick_message(importer.language, texts::http_env_settings_feature),
            folder.settings_count, texts::http_env_settings_note, {source});
    // The secrets are read from the finished document, so the warning names the keys that are
    // really typed "secret" in what is imported. It is added before the import, and a failure
    // leaves the folder's remaining documents unimported.
    for (const auto& document : http_file::http_client_environments(folder_key, environments_of(folder))) {
        warn_list(importer, {source, document["name"].get<std::string>()}, secret_keys(document),
            http_texts::stored_as_secrets);
        TRY(import_environment(importer, source, document, false));
    }
    return {};
}

} // namespace

VoidResult import_http_environments(Importer& importer, const DecodedImport& decoded)
{
    // A folder without environments is passed over whole, before its source is set or its settings
    // are counted.
    for (const auto& [key, folder] : decoded.http_environments)
        if (!folder.environments.empty())
            TRY(import_folder_environments(importer, key, folder));
    return {};
}

VoidResult import_http_files(Importer& importer, const DocumentStep& step)
{
    // All files of the step go to the parser in one call, in the step's order, which is how they
    // end up in one collection with one set of notes.
    std::vector<http_file::HttpFileSource> sources;
    for (const auto& input : step.http_files)
        sources.push_back({input.folders, input.text, input.base_folder});
    auto parsed = http_file::parse_http_file(std::move(sources), step.collection_name);
    // The notes are placed at the collection's name and added before storing, so they do not
    // depend on how the writer fares.
    report_notes(importer, {step.collection_name}, parsed.notes);
    importer.schema_label = ".http";
    return import_postman_collection(importer, step.label, parsed.collection);
}

} // namespace lk::importers
