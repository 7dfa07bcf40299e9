/*
 * Turns recorded HTTP sessions into a Postman collection. The Fiddler and Charles entry points
 * reduce their input to a common list of entries, which import_capture wraps as a HAR document and
 * passes to import_har; a HAR log can also enter there directly. That function converts the log,
 * reports the omissions as counted warnings and hands the collection to the writer. The optional
 * capture label separates the two origins: it selects the credential wording, the schema label and
 * the treatment of an empty session.
 */
#include "importers/capture_import.h"

#include "importers/captures/charles_reader.h"
#include "importers/captures/saz_reader.h"
#include "importers/collection_writer.h"
#include "importers/disk_reader.h"
#include "importers/har/har_to_postman.h"
#include "importers/zip_capture_archive.h"
#include "importers/zip_reader.h"

namespace lk::importers {

namespace {

namespace texts {
// Each text pairs English with Russian. All but empty_session carry {n} in both languages, the
// name under which note_count passes the number, so the placeholder has to keep that name.
inline constexpr Message skipped_transactions {"Non-HTTP, incomplete or unreadable transactions skipped: {n}",
    "Пропущено транзакций вне HTTP, незавершённых или повреждённых: {n}"};
inline constexpr Message unreadable_bodies {
    "Binary or unreadable bodies skipped: {n}", "Пропущено двоичных или нечитаемых тел: {n}"};
inline constexpr Message page_files {"Files of the page are left out (images, scripts, styles, fonts): {n}",
    "Файлы страницы пропущены (картинки, скрипты, стили, шрифты): {n}"};
inline constexpr Message repeats {
    "Repeats of a call are left out, each call comes once: {n}", "Повторы одних и тех же вызовов пропущены: {n}"};
inline constexpr Message preflights {
    "CORS preflights (OPTIONS) are left out: {n}", "Предварительные запросы CORS (OPTIONS) пропущены: {n}"};
inline constexpr Message not_http {"Entries that are not HTTP (WebSocket, data: and others) are left out: {n}",
    "Записи не по HTTP (WebSocket, data: и другие) пропущены: {n}"};
// The size is fixed wording, not a placeholder, so it has to follow the limit that the HAR
// conversion applies.
inline constexpr Message large_bodies {"Responses larger than 1 MB are kept as examples without their body: {n}",
    "Ответы больше 1 МБ сохранены примерами без тела: {n}"};
inline constexpr Message browser_credentials {"Requests with the browser's Cookie or Authorization headers, which hold "
                                              "its session: {n}. Remove them, or put them into variables",
    "Запросы с заголовками Cookie или Authorization из браузера, в которых его сессия: {n}. Удалите их или перенесите "
    "в переменные"};
inline constexpr Message capture_credentials {"Requests with Cookie or Authorization headers that can hold "
                                              "credentials: {n}. Remove them, or put them into variables",
    "Запросы с заголовками Cookie или Authorization, которые могут содержать учётные данные: {n}. Удалите их или "
    "перенесите в переменные"};
inline constexpr Message empty_session {
    "No HTTP requests to import in this session", "В сессии нет HTTP-запросов для импорта"};
} // namespace texts

// A zero count adds no warning, so callers can pass every counter without testing it first.
void note_count(Importer& importer, const std::string& display_name, const Message& message, std::uint64_t count)
{
    if (count > 0)
        add_warning(
            importer, {display_name}, localized_message(importer.language, message, {{"n", std::to_string(count)}}));
}

// Supplies the number for the schema label, such as "HAR 1.1". A version that is missing, empty or
// not a string falls back to 1.2.
std::string har_version(const Json& document)
{
    const Json* version = nullptr;
    // On a value that is not an object, find gives end(), so an array or null document simply
    // falls through to the default.
    if (auto log = document.find("log"); document.is_object() && log != document.end() && log->is_object())
        if (auto found = log->find("version"); found != log->end())
            version = &*found;
    if (version && version->is_string() && !version->get_ref<const std::string&>().empty())
        return version->get<std::string>();
    return "1.2";
}

} // namespace

VoidResult import_har(Importer& importer, const std::string& source, const Json& document,
    const std::optional<std::string>& capture_label)
{
    const auto display_name = source_stem(source);
    auto converted = har::har_to_postman(document, display_name);
    note_count(importer, display_name, texts::page_files, converted.page_files);
    note_count(importer, display_name, texts::repeats, converted.repeats);
    note_count(importer, display_name, texts::preflights, converted.preflights);
    note_count(importer, display_name, texts::not_http, converted.not_http);
    note_count(importer, display_name, texts::large_bodies, converted.large_bodies);
    // A label means the log came from a capture tool rather than a browser export, so the warning
    // does not speak of a browser session.
    note_count(importer, display_name, capture_label ? texts::capture_credentials : texts::browser_credentials,
        converted.credential_requests);
    // Only labelled captures are turned away when empty; a plain HAR goes on to the writer even
    // without items. A missing "item" counts as empty too, because operator[] inserts null there.
    // The warnings noted above remain and tell the user what was left out.
    if (capture_label && converted.collection["item"].empty()) {
        add_skipped(importer, source, pick_message(importer.language, texts::empty_session));
        return {};
    }
    // Set after the empty check, so a skipped session leaves the importer's label as it was.
    importer.schema_label = capture_label ? *capture_label : "HAR " + har_version(document);
    return import_postman_collection(importer, source, converted.collection);
}

// Takes the capture by value so its entries can be moved into the log, which avoids copying
// recorded bodies.
VoidResult import_capture(
    Importer& importer, const std::string& source, captures::CaptureEntries capture, const std::string& capture_label)
{
    const auto display_name = source_stem(source);
    note_count(importer, display_name, texts::skipped_transactions, capture.skipped);
    note_count(importer, display_name, texts::unreadable_bodies, capture.unreadable_bodies);
    // Made an array explicitly: a default Json is null, and a session without entries would then
    // lack its list.
    Json entries = Json::array();
    for (auto& entry : capture.entries)
        entries.push_back(std::move(entry));
    // Pairs with string keys become objects, giving {"log": {"version": "1.2", "entries": [...]}}.
    // The version does not reach the schema label, as the capture label takes its place.
    Json log {{"log", {{"version", "1.2"}, {"entries", std::move(entries)}}}};
    return import_har(importer, source, log, capture_label);
}

VoidResult import_fiddler_archive(Importer& importer, const std::string& source, std::string_view bytes)
{
    auto zip = ZipReader::open(bytes);
    // An archive that cannot be opened is recorded as skipped with the reader's own error text,
    // and the call still returns normally, as it does for an empty session.
    if (zip.is_error()) {
        add_skipped(importer, source, zip.error().text);
        return {};
    }
    return import_capture(importer, source, captures::saz_to_entries(ZipCaptureArchive(zip.value())), "Fiddler SAZ");
}

VoidResult import_charles_session(Importer& importer, const std::string& source, const Json& document)
{
    // A session that converts to no items ends in import_har's empty-session branch.
    return import_capture(importer, source, captures::charles_to_entries(document), "Charles JSON");
}

} // namespace lk::importers
