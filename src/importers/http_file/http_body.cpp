/*
 * Builds the Postman "body" object of a request from what the parser kept of it. A body file comes
 * first, then form-data when the headers give a boundary and the text yields named parts, and raw
 * text with a language is the last choice. File references go through resolve_body_file and
 * written text through the template conversion, both with the notes shared by the whole
 * conversion. The parser also calls multipart_boundary, to decide whether a "< " line names the
 * body file or belongs to a form part.
 */
#include "importers/http_file/http_body.h"

#include "importers/http_file/http_template.h"
#include "support/ascii_text.h"
#include "support/utf8.h"

namespace lk::importers::http_file {

namespace fs = std::filesystem;

namespace {

const std::string* first_content_type(const HeaderList& headers)
{
    for (const auto& [name, value] : headers)
        if (iequals_ascii(name, "content-type"))
            return &value;
    return nullptr;
}

std::string_view without_quotes(std::string_view text)
{
    while (!text.empty() && text.front() == '"')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == '"')
        text.remove_suffix(1);
    return text;
}

// Strips line ends from one side only, so spaces and tabs around the content survive.
std::string_view without_line_ends(std::string_view text, bool leading)
{
    auto is_line_end = [](char c) { return c == '\r' || c == '\n'; };
    if (leading)
        while (!text.empty() && is_line_end(text.front()))
            text.remove_prefix(1);
    else
        while (!text.empty() && is_line_end(text.back()))
            text.remove_suffix(1);
    return text;
}

// The path's components joined again with "/": repeated separators and "." dropped.
std::string rebuilt_path(const fs::path& full)
{
    // Components of ".." are kept, so "/a/./b//../c" becomes "/a/b/../c".
    fs::path out;
    for (const auto& part : full)
        if (!part.empty() && part != ".")
            out /= part;
    return path_text(out);
}

// `content` is a view into the joined body text, so a part must not outlive that text. A part
// whose `name` stays unset gives no row.
struct FormPart {
    std::optional<std::string> name;
    std::optional<std::string> content_type;
    std::string_view content;
};

// Takes the first ";"-separated piece that begins with exactly "name=", so `form-data;
// filename="a.png"; name="avatar"` gives avatar: "filename=" does not start that way.
std::optional<std::string> disposition_name(std::string_view value)
{
    std::size_t at = 0;
    while (at <= value.size()) {
        auto cut = value.find(';', at);
        auto piece = trim_unicode_space(
            value.substr(at, cut == std::string_view::npos ? std::string_view::npos : cut - at));
        if (piece.size() > 4 && piece.starts_with("name="))
            return std::string(without_quotes(piece.substr(5)));
        if (cut == std::string_view::npos)
            break;
        at = cut + 1;
    }
    return std::nullopt;
}

// Header lines run up to the first blank line and the content follows it; without a blank line the
// whole piece is headers and the content is empty. The parser has already cut trailing white space
// from body lines, so a blank line shows up as plain "\n\n".
FormPart read_form_part(std::string_view piece)
{
    piece = without_line_ends(piece, true);
    FormPart part;
    auto split = piece.find("\n\n");
    auto header_section = split == std::string_view::npos ? piece : piece.substr(0, split);
    part.content = split == std::string_view::npos ? std::string_view() : piece.substr(split + 2);
    std::size_t at = 0;
    while (at <= header_section.size()) {
        auto end = header_section.find('\n', at);
        auto line = header_section.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (auto colon = line.find(':'); colon != std::string_view::npos) {
            auto name = trim_unicode_space(line.substr(0, colon));
            auto value = trim_unicode_space(line.substr(colon + 1));
            if (iequals_ascii(name, "content-disposition"))
                part.name = disposition_name(value);
            else if (iequals_ascii(name, "content-type"))
                part.content_type = std::string(value);
        }
        if (end == std::string_view::npos)
            break;
        at = end + 1;
    }
    // Removes the line end in front of the next delimiter, which is not part of the value, and any
    // other line ends before it.
    part.content = without_line_ends(part.content, false);
    return part;
}

// Needs a part with a name, which form_rows checks. The "< " test looks at the trimmed content,
// but a text value keeps its own spaces.
Json form_row(const FormPart& part, const std::optional<fs::path>& folder, HttpFileNotes& notes)
{
    Json row {{"key", *part.name}};
    auto trimmed = trim_unicode_space(part.content);
    if (trimmed.starts_with("< ")) {
        row["type"] = "file";
        row["src"] = resolve_body_file(trim_unicode_space(trimmed.substr(2)), folder, notes);
    } else {
        row["type"] = "text";
        row["value"] = convert_http_template(part.content, notes);
    }
    if (part.content_type)
        row["contentType"] = *part.content_type;
    return row;
}

// Text before the first delimiter is skipped, and a piece runs to the next delimiter or the end of
// the text. With boundary X, the closing "--X--" leaves a piece starting with "--", which ends the
// loop; a body without that closing line is read to its end.
Json form_rows(
    std::string_view text, const std::string& boundary, const std::optional<fs::path>& folder, HttpFileNotes& notes)
{
    const std::string delimiter = "--" + boundary;
    Json rows = Json::array();
    auto at = text.find(delimiter);
    while (at != std::string_view::npos) {
        auto start = at + delimiter.size();
        auto next = text.find(delimiter, start);
        auto piece = text.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start);
        if (piece.starts_with("--"))
            break;
        auto part = read_form_part(piece);
        if (part.name)
            rows.push_back(form_row(part, folder, notes));
        at = next;
    }
    return rows;
}

bool is_json_container(std::string_view text)
{
    auto parsed = parse_json(text);
    return parsed.ok() && (parsed.value().is_object() || parsed.value().is_array());
}

// The order decides: a body that parses as a JSON object or array is "json" even under an XML
// header, while a bare number or string is not enough. Header checks are substring matches, so
// "application/problem+json" counts as JSON.
std::string raw_language(const HeaderList& headers, std::string_view text)
{
    const std::string* header = first_content_type(headers);
    auto content_type = header ? ascii_lower(*header) : std::string();
    if (content_type.find("json") != std::string::npos || is_json_container(text))
        return "json";
    if (content_type.find("xml") != std::string::npos)
        return "xml";
    if (content_type.find("html") != std::string::npos)
        return "html";
    return "text";
}

std::string joined_lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text.push_back('\n');
        text.append(lines[i]);
    }
    return text;
}

} // namespace

std::optional<std::string> multipart_boundary(const HeaderList& headers)
{
    const std::string* value = first_content_type(headers);
    if (!value || value->empty())
        return std::nullopt;
    // The lowered copy serves matching only. ASCII lowering keeps offsets, so the boundary is cut
    // from the original value with its case intact: `Multipart/Form-Data; boundary="AbC"; x=1`
    // gives AbC.
    auto lower = ascii_lower(*value);
    if (!lower.starts_with("multipart/form-data"))
        return std::nullopt;
    auto at = lower.find("boundary=");
    if (at == std::string::npos)
        return std::nullopt;
    std::string_view rest = std::string_view(*value).substr(at + 9);
    rest = rest.substr(0, rest.find(';'));
    auto boundary = without_quotes(trim_unicode_space(rest));
    if (boundary.empty())
        return std::nullopt;
    return std::string(boundary);
}

std::optional<Json> http_request_body(
    const HttpFileRequest& request, const std::optional<fs::path>& folder, HttpFileNotes& notes)
{
    // A body file wins over any lines gathered after it.
    if (request.body_file)
        return Json {{"mode", "file"}, {"file", {{"src", resolve_body_file(*request.body_file, folder, notes)}}}};
    if (request.body_lines.empty())
        return std::nullopt;
    auto text = joined_lines(request.body_lines);
    if (auto boundary = multipart_boundary(request.headers)) {
        auto rows = form_rows(text, *boundary, folder, notes);
        // Without a single named part the text falls through to a raw body instead of being lost.
        if (!rows.empty())
            return Json {{"mode", "formdata"}, {"formdata", std::move(rows)}};
    }
    auto language = raw_language(request.headers, text);
    return Json {
        {"mode", "raw"}, {"raw", convert_http_template(text, notes)}, {"options", {{"raw", {{"language", language}}}}}};
}

std::string resolve_body_file(std::string_view path, const std::optional<fs::path>& folder, HttpFileNotes& notes)
{
    fs::path written {std::string(path)};
    fs::path full;
    if (written.is_absolute()) {
        full = written;
    } else if (folder) {
        full = *folder / written;
    } else {
        // A relative path cannot be checked without a folder, so it is counted here rather than
        // listed as missing.
        ++notes.unknown_folder_bodies;
        return std::string(path);
    }
    // The error_code overload keeps a failed lookup from throwing, and the failure counts as
    // missing. The note holds the path as written, while the caller gets the rebuilt one.
    std::error_code error;
    if (!fs::is_regular_file(full, error) || error)
        notes.missing_body_files.emplace_back(path);
    return rebuilt_path(full);
}

} // namespace lk::importers::http_file
