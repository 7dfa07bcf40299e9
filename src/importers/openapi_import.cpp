/*
 * Turns an OpenAPI or Swagger document into a Postman collection and hands that to the collection
 * writer, so no request is stored from here directly. What the conversion could not carry over
 * comes back as notes, which become localized warnings or unsupported features on the importer.
 * The notes and the version label are put on the importer before the writer runs, and the writer's
 * result is the result of the import.
 */
#include "importers/openapi_import.h"

#include "importers/collection_writer.h"
#include "importers/disk_reader.h"
#include "importers/format_detection.h"
#include "importers/openapi/openapi_to_postman.h"

namespace lk::importers {

namespace {

namespace texts {
// report_note fills {ref} by that name, so a placeholder must be spelled alike in both languages
// and in the call that supplies its value.
inline constexpr Message external_reference {
    "A reference to another file, {ref}, is not followed: what it describes is left empty",
    "Ссылка на другой файл, {ref}, не открывается: то, что она описывает, оставлено пустым"};
inline constexpr Message no_server {"The description gives no server address: fill in the collection variable baseUrl",
    "В описании нет адреса сервера: заполните переменную коллекции baseUrl"};
inline constexpr Message server_overrides {
    "Operations whose own servers give no full address: {n}. Their requests go to baseUrl",
    "Операции, чьи собственные серверы не дают полного адреса: {n}. Их запросы идут на baseUrl"};
inline constexpr Message webhooks_feature {"Webhooks and callbacks", "Вебхуки и обратные вызовы"};
inline constexpr Message webhooks_note {"Not imported: the server sends these requests, not the client.",
    "Не импортируются: такие запросы отправляет сервер, а не клиент."};
inline constexpr Message auth_feature {"Auth: {kind}", "Авторизация: {kind}"};
inline constexpr Message auth_note {"Requests go without this auth: set it up in Larkspire.",
    "Запросы уходят без этой авторизации: настройте её в Larkspire."};
inline constexpr Message cookie_parameters {
    "Cookie parameters go in a Cookie header: {n}", "Параметры cookies отправляются заголовком Cookie: {n}"};
inline constexpr Message examples_cut {
    "Example values cut short, so that the import stays within its bounds: {n}. The schemas would make them too large",
    "Примеры значений сокращены, чтобы импорт не вышел за свои пределы: {n}. Схемы сделали бы их слишком большими"};
// The depth of 32 is written into both texts rather than filled in, so a change of that limit has
// to be repeated here.
inline constexpr Message reference_loops {
    "References that loop or chain 32 deep lead nowhere: {n}. What they describe is left empty",
    "Ссылки, которые зацикливаются или уходят на 32 уровня, никуда не ведут: {n}. То, что они описывают, оставлено "
    "пустым"};
} // namespace texts

// The kind decides whether note.text or note.count carries the detail. There is no default case: a
// kind without its own case would leave the switch and report nothing.
void report_note(Importer& importer, const Place& place, const openapi::OpenApiNote& note)
{
    using openapi::NoteKind;
    const Lang lang = importer.language;
    const std::string count = std::to_string(note.count);
    switch (note.kind) {
    case NoteKind::ExternalReference:
        return add_warning(importer, place, localized_message(lang, texts::external_reference, {{"ref", note.text}}));
    case NoteKind::NoServer: return add_warning(importer, place, pick_message(lang, texts::no_server));
    case NoteKind::ServerOverrides:
        return add_warning(importer, place, localized_message(lang, texts::server_overrides, {{"n", count}}));
    case NoteKind::Webhooks:
        return note_unsupported(
            importer, pick_message(lang, texts::webhooks_feature), note.count, texts::webhooks_note, place);
    // The auth kind is part of the feature's name, so each note counts as 1: the text "digest"
    // gives the feature "Auth: digest". Webhooks share one fixed name and pass their whole count
    // instead.
    case NoteKind::UnappliedAuth:
        return note_unsupported(
            importer, localized_message(lang, texts::auth_feature, {{"kind", note.text}}), 1, texts::auth_note, place);
    case NoteKind::CookieParameters:
        return add_warning(importer, place, localized_message(lang, texts::cookie_parameters, {{"n", count}}));
    case NoteKind::ExamplesCut:
        return add_warning(importer, place, localized_message(lang, texts::examples_cut, {{"n", count}}));
    case NoteKind::ReferenceLoops:
        return add_warning(importer, place, localized_message(lang, texts::reference_loops, {{"n", count}}));
    }
}

// Notes are placed at the converted collection's name.
Place collection_place(const Json& collection)
{
    // Without an "info" object holding a text "name", the place is a single empty name.
    auto info = collection.find("info");
    if (info != collection.end() && info->is_object())
        if (auto name = info->find("name"); name != info->end() && name->is_string())
            return {name->get<std::string>()};
    return {""};
}

} // namespace

VoidResult import_openapi(Importer& importer, const std::string& source, const Json& document)
{
    auto converted = openapi::openapi_to_postman(document, source_stem(source));
    Place place = collection_place(converted.collection);
    for (const auto& note : converted.notes)
        report_note(importer, place, note);
    // Taken from the source document, since the writer below is given just the converted
    // collection.
    importer.schema_label = openapi_version_label(document);
    return import_postman_collection(importer, source, converted.collection);
}

} // namespace lk::importers
