/*
 * Finds Insomnia's "{% name arguments %}" tags in converted texts and turns them into notes for
 * the user. scan_template_tags is the one parser; the functions around it walk a request or a
 * variable list and tell it which field each text belongs to. Results gather in one TemplateTags
 * value per item, where repeated ids and fields collapse, and note_template_tags then writes at
 * most two notes from it. Field names are put into the user's language during the scan, so the
 * language has to be known from the start.
 */
#include "importers/client_exports/template_tags.h"

#include <algorithm>

#include "support/utf8.h"

namespace lk::importers::client_exports {

namespace {

namespace field_texts {
// The Russian texts are in the prepositional case, as places where something is found, and do not
// read as labels on their own.
inline constexpr Message url {"the URL", "адресе"};
inline constexpr Message header {"the header “{name}”", "заголовке «{name}»"};
inline constexpr Message body {"the body", "теле"};
inline constexpr Message auth {"the auth", "авторизации"};
inline constexpr Message messages {"the saved messages", "сохранённых сообщениях"};
inline constexpr Message variable {"the variable “{name}”", "переменной «{name}»"};
} // namespace field_texts

// A linear search keeps the order in which the texts were first met, which is the order shown in
// the note.
void add_once(std::vector<std::string>& list, std::string text)
{
    if (std::find(list.begin(), list.end(), text) == list.end())
        list.push_back(std::move(text));
}

// The quoted arguments of a tag's text, in order.
std::vector<std::string_view> quoted_arguments(std::string_view text)
{
    std::vector<std::string_view> out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char quote = text[at];
        if (quote != '\'' && quote != '"')
            continue;
        // An argument is closed by the same quote that opened it, so "a'b" in double quotes is one
        // argument. An unclosed quote ends the search and keeps the arguments found so far.
        auto end = text.find(quote, at + 1);
        if (end == std::string_view::npos)
            break;
        out.push_back(text.substr(at + 1, end - at - 1));
        at = end;
    }
    return out;
}

// Walks nested arrays and objects down to their strings. Iterating an object yields its values, so
// member names are not scanned; numbers, booleans and nulls are passed over.
void scan_texts(const Json& value, const std::string& field, TemplateTags& tags)
{
    if (value.is_string())
        scan_template_tags(value.get_ref<const std::string&>(), field, tags);
    else if (value.is_structured())
        for (const auto& element : value)
            scan_texts(element, field, tags);
}

std::string filled(Lang language, const Message& message, std::string_view name = {})
{
    std::string text(message.in(language));
    // 6 is the length of "{name}". Texts without the placeholder are returned unchanged.
    if (auto at = text.find("{name}"); at != std::string::npos)
        text.replace(at, 6, name);
    return text;
}

std::string joined(const std::vector<std::string>& texts)
{
    std::string out;
    for (const auto& text : texts)
        out += (out.empty() ? "" : ", ") + text;
    return out;
}

} // namespace

void scan_template_tags(std::string_view text, const std::string& field, TemplateTags& tags)
{
    std::size_t at = 0;
    while ((at = text.find("{%", at)) != std::string_view::npos) {
        // A tag that is never closed takes the rest of the text as its inside, is still counted,
        // and ends the loop below.
        auto end = text.find("%}", at + 2);
        auto inside = trim_unicode_space(
            text.substr(at + 2, end == std::string_view::npos ? std::string_view::npos : end - at - 2));
        auto name = inside.substr(0, inside.find_first_of(" \t\r\n"));
        auto arguments = quoted_arguments(inside.substr(name.size()));
        // The second argument is the id of the request whose response is read: {% response 'body',
        // 'req_1' %} records "req_1". A response tag with fewer than two arguments counts as one
        // of the other tags.
        if (name == "response" && arguments.size() >= 2) {
            add_once(tags.response_requests, std::string(arguments[1]));
            add_once(tags.response_fields, field);
        } else
            tags.other_tags = true;
        if (end == std::string_view::npos)
            break;
        at = end + 2;
    }
}

// `messages` may be null, which is the case for requests other than WebSocket ones.
TemplateTags request_template_tags(Lang language, const Json& request_object, const Json* messages)
{
    TemplateTags tags;
    if (const Json* url = member(request_object, "url"))
        scan_texts(*url, filled(language, field_texts::url), tags);
    // Headers are scanned one by one so that the note can name the header that holds the tag.
    if (const Json* headers = member(request_object, "header"); headers && headers->is_array())
        for (const auto& header : *headers) {
            const auto* key = string_member(header, "key");
            scan_texts(header, filled(language, field_texts::header, key ? *key : std::string()), tags);
        }
    if (const Json* body = member(request_object, "body"))
        scan_texts(*body, filled(language, field_texts::body), tags);
    if (const Json* auth = member(request_object, "auth"))
        scan_texts(*auth, filled(language, field_texts::auth), tags);
    if (messages)
        scan_texts(*messages, filled(language, field_texts::messages), tags);
    return tags;
}

void note_template_tags(ConversionState& state, std::string_view name, const TemplateTags& tags)
{
    if (!tags.response_requests.empty()) {
        std::vector<std::string> requests;
        for (const auto& id : tags.response_requests) {
            // request_names has to be filled before requests are converted. An id it does not know
            // is shown as it stands.
            auto known = state.request_names.find(id);
            const auto& request = known == state.request_names.end() ? id : known->second;
            requests.push_back(state.language == Lang::Ru ? "«" + request + "»" : "“" + request + "”");
        }
        // All response tags of an item share one note: with ids A and B in the URL and the body it
        // lists both requests and both fields, without pairing them.
        state.notes.push_back({std::string(name), NoteKind::ResponseTags,
            {{"requests", joined(requests)}, {"fields", joined(tags.response_fields)}}});
    }
    if (tags.other_tags)
        add_conversion_note(state, name, NoteKind::TemplateExpressions);
}

// The variables share one TemplateTags, so an id used in several values is named once in the note.
// Values that are not strings are passed over.
void note_variable_tags(ConversionState& state, std::string_view name, const std::vector<Json>& variables)
{
    TemplateTags tags;
    for (const auto& variable : variables)
        if (const auto* value = string_member(variable, "value")) {
            const auto* key = string_member(variable, "key");
            scan_template_tags(*value, filled(state.language, field_texts::variable, key ? *key : std::string()), tags);
        }
    note_template_tags(state, name, tags);
}

} // namespace lk::importers::client_exports
