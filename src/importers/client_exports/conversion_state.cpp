/*
 * Gives the converters their shared ways to read loosely shaped JSON and to record what could not
 * be carried over. Lookups go through member and string_member, which turn a missing key, a value
 * that is no object or a member of the wrong type into null, so callers can chain them without
 * type checks of their own. The pointers and views handed back point into the export, which must
 * stay alive and unchanged while they are used. A note stores just its kind and the item's name;
 * note_message supplies the wording in both languages later.
 */
#include "importers/client_exports/conversion_state.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "support/utf8.h"

namespace lk::importers::client_exports {

namespace {

namespace note_texts {
inline constexpr Message scripts_kept {
    "The source scripts are in this item's Scripts tab, commented out: review and adapt them before use.",
    "Исходные скрипты — на вкладке «Скрипты» этого элемента, закомментированы: проверьте и адаптируйте их перед "
    "запуском."};
inline constexpr Message template_expressions {
    "Some template expressions require manual conversion.", "Некоторые шаблонные выражения нужно перенести вручную."};
inline constexpr Message folder_variables {
    "Folder variables are kept with the import and must be moved to a collection or environment to use them.",
    "Переменные папки сохранены вместе с импортом. Для использования перенесите их в коллекцию или окружение."};
inline constexpr Message file_attachment {
    "A file attachment needs to be selected again.", "Файл вложения нужно выбрать заново."};
inline constexpr Message unsupported_item {
    "This source item is outside the supported HTTP collections and environments.",
    "Этот элемент исходника выходит за пределы поддерживаемых HTTP-коллекций и окружений."};
inline constexpr Message token_prefix {"The original token prefix is carried in the Authorization header.",
    "Исходный префикс токена перенесён в заголовок Authorization."};
// {requests} and {fields} are filled from the note's arguments. add_conversion_note leaves those
// empty, so a note of this kind has to get them in another way.
inline constexpr Message response_tags {
    "Takes values from the response to {requests} through Insomnia's {% response %} tag, in {fields}. The tag is "
    "kept as written and would be sent as text: set a variable from that response with a test script "
    "(pm.environment.set()) and use it here.",
    "Берёт значения из ответа на {requests} тегом Insomnia {% response %} в: {fields}. Тег оставлен как есть и "
    "ушёл бы текстом: задайте переменную из этого ответа скриптом теста (pm.environment.set()) и используйте её "
    "здесь."};
} // namespace note_texts

// The key as a double; 0 when it is no number.
double sort_key(const Json& resource)
{
    const Json* key = member(resource, "metaSortKey");
    if (!key || !key->is_number())
        return 0.0;
    // Unsigned comes first because is_number_integer is also true for unsigned numbers, and one
    // above INT64_MAX would turn negative if read as int64_t.
    if (key->is_number_unsigned())
        return static_cast<double>(key->get<std::uint64_t>());
    if (key->is_number_integer())
        return static_cast<double>(key->get<std::int64_t>());
    return key->get<double>();
}

// IEEE 754 totalOrder of finite doubles: -0.0 before +0.0.
std::int64_t total_order_key(double value)
{
    auto bits = std::bit_cast<std::int64_t>(value);
    // Negative doubles have the sign bit set and their bit patterns grow with magnitude, so the
    // other 63 bits are flipped to reverse them. -0.0 is INT64_MIN and becomes -1, just below +0.0
    // at 0, while -1.0 lands further below.
    return bits < 0 ? bits ^ INT64_MAX : bits;
}

} // namespace

std::string_view export_schema_label(ExportKind kind)
{
    switch (kind) {
    case ExportKind::InsomniaV4: return "Insomnia v4";
    case ExportKind::InsomniaV5: return "Insomnia v5";
    case ExportKind::HoppscotchCollection:
    case ExportKind::HoppscotchEnvironment: return "Hoppscotch";
    }
    // Reached just for a value outside the enum. There is no default case, so a compiler can warn
    // when a new kind is not handled.
    return "";
}

const Message& note_message(NoteKind kind)
{
    switch (kind) {
    case NoteKind::ScriptsKept: return note_texts::scripts_kept;
    case NoteKind::TemplateExpressions: return note_texts::template_expressions;
    case NoteKind::FolderVariables: return note_texts::folder_variables;
    case NoteKind::FileAttachment: return note_texts::file_attachment;
    case NoteKind::UnsupportedItem: return note_texts::unsupported_item;
    case NoteKind::TokenPrefix: return note_texts::token_prefix;
    case NoteKind::ResponseTags: return note_texts::response_tags;
    }
    return note_texts::unsupported_item;
}

void add_conversion_note(ConversionState& state, std::string_view text, NoteKind kind)
{
    state.notes.push_back({std::string(text), kind});
}

const Json* member(const Json& value, std::string_view key)
{
    // Callers pass arrays, texts and null here as well, which simply have no members.
    if (!value.is_object())
        return nullptr;
    auto it = value.find(key);
    return it == value.end() ? nullptr : &*it;
}

const std::string* string_member(const Json& value, std::string_view key)
{
    const Json* found = member(value, key);
    return found && found->is_string() ? &found->get_ref<const std::string&>() : nullptr;
}

std::string description_of(const Json& source)
{
    // A text `description` wins even when it is empty; the one in `meta` is then not looked at.
    if (const auto* text = string_member(source, "description"))
        return *text;
    if (const Json* meta = member(source, "meta"))
        if (const auto* text = string_member(*meta, "description"))
            return *text;
    return {};
}

std::string resource_name(const Json& resource, std::string_view fallback)
{
    std::string_view name;
    if (const auto* text = string_member(resource, "name"))
        name = trim_unicode_space(*text);
    // The view still points into the resource, or at the caller's fallback, so it is copied before
    // it leaves. A name of spaces alone trims to nothing and gives the fallback.
    return std::string(name.empty() ? fallback : name);
}

std::string_view resource_id(const Json& resource)
{
    // The first text found decides, even an empty or internal one: a `meta` id of "" hides a good
    // `_id`. Callers check the result with is_usable_id.
    if (const Json* meta = member(resource, "meta"))
        if (const auto* id = string_member(*meta, "id"))
            return *id;
    for (const char* key : {"_id", "_ref_id", "id"})
        if (const auto* id = string_member(resource, key))
            return *id;
    return {};
}

bool is_usable_id(std::string_view id) { return !id.empty() && !id.starts_with("__"); }

void sort_by_meta_sort_key(std::vector<const Json*>& resources)
{
    // Comparing integer keys gives a strict order, as std::stable_sort requires. Keys 3, absent,
    // -5 come out as -5, absent (0), 3, and resources with equal keys stay in export order.
    std::stable_sort(resources.begin(), resources.end(),
        [](const Json* a, const Json* b) { return total_order_key(sort_key(*a)) < total_order_key(sort_key(*b)); });
}

} // namespace lk::importers::client_exports
