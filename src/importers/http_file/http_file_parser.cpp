/*
 * Reads .http texts line by line and assembles their requests into one Postman collection. Each
 * source gets a fresh FileReader, whose state machine goes from request line to headers, body and
 * response handlers until "###" starts over. parse_http_file then merges the reader's declarations
 * into the collection variables, converts its blocks to items and places them under the source's
 * folders. The notes are one object for all sources, so their counters are running totals, while
 * the line number and the other reader state begin anew with each source.
 */
#include "importers/http_file/http_file_parser.h"

#include <algorithm>

#include <re2/re2.h>

#include "importers/http_file/http_body.h"
#include "importers/http_file/http_request_item.h"
#include "importers/http_file/http_template.h"
#include "support/utf8.h"

namespace lk::importers::http_file {

namespace {

constexpr std::string_view collection_schema = "https://schema.getpostman.com/json/collection/v2.1.0/collection.json";

// Skipping swallows the rest of a block that is noted but not imported, and AfterHandler ignores
// everything except further handlers. A "###" line leads out of both.
enum class BlockState { BeforeRequest, Headers, Body, AfterHandler, Skipping };

// Both members are views into the source text. `body` keeps the indentation that request bodies
// need, while `text` serves the syntax tests.
struct Line {
    std::string_view body; // trailing white space removed
    std::string_view text; // both ends trimmed
};

using Declarations = std::vector<std::pair<std::string, std::string>>;

bool is_comment(std::string_view line) { return line.starts_with("#") || (line.size() >= 2 && line.starts_with("//")); }

// "base-url" passes and "1st" does not. The pattern is static so that it is compiled once.
bool is_variable_name(std::string_view name)
{
    static const RE2 pattern("[A-Za-z_][A-Za-z0-9_.\\-]*");
    return RE2::FullMatch(name, pattern);
}

// The first word (up to the first white-space character) and the trimmed rest.
std::pair<std::string_view, std::string_view> split_first_word(std::string_view line)
{
    for (std::size_t i = 0; i < line.size();) {
        char32_t code = 0;
        auto length = utf8_sequence(line, i, &code);
        if (length == 0) {
            // No character could be read at this byte; stepping over it keeps the loop moving.
            ++i;
            continue;
        }
        if (is_unicode_white_space(code))
            return {line.substr(0, i), trim_unicode_space(line.substr(i + length))};
        i += length;
    }
    return {line, {}};
}

// Cuts at the last " HTTP/", so "/a HTTP/b HTTP/1.1" leaves "/a HTTP/b".
std::string_view without_version(std::string_view rest)
{
    auto at = rest.rfind(" HTTP/");
    return at == std::string_view::npos ? rest : trim_unicode_space(rest.substr(0, at));
}

// Case matters: "get" is no method, and a line that starts with it is not taken as a request.
bool is_method(std::string_view word)
{
    static constexpr std::string_view methods[] = {
        "GET", "PUT", "POST", "HEAD", "PATCH", "TRACE", "DELETE", "OPTIONS", "CONNECT"};
    return std::find(std::begin(methods), std::end(methods), word) != std::end(methods);
}

// An empty result means that the word names no other kind of request.
std::string_view other_kind_name(std::string_view word)
{
    if (word == "GRAPHQL")
        return "GraphQL";
    if (word == "WEBSOCKET")
        return "WebSocket";
    if (word == "GRPC")
        return "gRPC";
    return {};
}

bool is_blank(std::string_view text) { return trim_unicode_space(text).empty(); }

// The state machine of one file's lines.
class FileReader {
public:
    explicit FileReader(HttpFileNotes& notes) : m_notes(notes) { }

    void read(std::string_view text)
    {
        // A byte order mark left in place would hide a "###" or a method at the start of the first
        // line.
        while (text.starts_with("\xEF\xBB\xBF"))
            text.remove_prefix(3);
        std::size_t at = 0;
        while (at < text.size()) {
            auto end = text.find('\n', at);
            auto raw = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
            if (end != std::string_view::npos && raw.ends_with('\r'))
                raw.remove_suffix(1);
            auto body = trim_unicode_space_end(raw);
            // Counted before the line is read, so the numbers in the notes start at 1.
            ++m_line_number;
            read_line(Line {body, trim_unicode_space(body)});
            if (end == std::string_view::npos)
                break;
            at = end + 1;
        }
        // The last block has no "###" after it, so the end of the text must close it.
        finish_http_request();
    }

    // Both take functions move the result out: call them once, after read().
    std::vector<HttpFileRequest> take_blocks() { return std::move(m_blocks); }
    Declarations take_declarations() { return std::move(m_declarations); }

private:
    void read_line(const Line& line)
    {
        // Comes before the "###" test, so a script may contain such a line without ending the
        // block. The line holding "%}" is swallowed as a whole.
        if (m_in_script) {
            if (line.text.find("%}") != std::string_view::npos)
                m_in_script = false;
            return;
        }
        if (line.text.starts_with("###")) {
            // Must come first: it resets m_block, and the name on this line belongs to the next
            // request. "### Get user" gives "Get user".
            finish_http_request();
            auto name = line.text;
            while (name.starts_with("#"))
                name.remove_prefix(1);
            name = trim_unicode_space(name);
            if (!name.empty())
                m_block.separator_name = std::string(name);
            m_state = BlockState::BeforeRequest;
            return;
        }
        switch (m_state) {
        case BlockState::BeforeRequest: return read_before_request(line.text);
        case BlockState::Headers: return read_header(line.text);
        case BlockState::Body: return read_body(line);
        case BlockState::AfterHandler:
            if (line.text.starts_with(">") || line.text.starts_with("<>"))
                count_handler(line.text);
            return;
        case BlockState::Skipping: return;
        }
    }

    // A script that closes on its opening line, as in "> {% x %}", needs no skipping.
    void enter_script_if_open(std::string_view line)
    {
        if (line.find("{%") != std::string_view::npos && line.find("%}") == std::string_view::npos)
            m_in_script = true;
    }

    void count_handler(std::string_view line)
    {
        ++m_notes.response_handlers;
        enter_script_if_open(line);
        m_state = BlockState::AfterHandler;
    }

    // The caller has checked the leading "@", which is why the name starts at offset 1. The first
    // "=" splits, so "@q = a=b" stores q as "a=b". On false nothing is stored and the caller goes
    // on with its other checks.
    bool read_declaration(std::string_view line)
    {
        auto equals = line.find('=');
        if (equals == std::string_view::npos)
            return false;
        auto name = trim_unicode_space(line.substr(1, equals - 1));
        if (!is_variable_name(name))
            return false;
        m_declarations.emplace_back(std::string(name), std::string(trim_unicode_space(line.substr(equals + 1))));
        return true;
    }

    // Expects a line that is_comment accepts. Both "# @name Login" and "// @name=Login" give the
    // word "name" and the value "Login", because a word ends at white space or "=". Comments
    // without "@" are dropped.
    void read_setting(std::string_view comment)
    {
        comment.remove_prefix(comment.starts_with("#") ? 1 : 2);
        comment = trim_unicode_space(comment);
        if (!comment.starts_with("@"))
            return;
        auto text = trim_unicode_space(comment.substr(1));
        std::size_t word_end = 0;
        while (word_end < text.size() && text[word_end] != '=') {
            char32_t code = 0;
            auto length = utf8_sequence(text, word_end, &code);
            if (length > 0 && is_unicode_white_space(code))
                break;
            word_end += length == 0 ? 1 : length;
        }
        auto word = text.substr(0, word_end);
        auto value = trim_unicode_space(text.substr(word_end));
        while (value.starts_with("="))
            value.remove_prefix(1);
        value = trim_unicode_space(value);
        if (word.empty())
            return;
        if (word == "name" && !value.empty())
            m_block.name = std::string(value);
        else if (word == "no-redirect")
            m_block.no_redirect = true;
        else if (word == "no-cookie-jar")
            m_block.no_cookie_jar = true;
        else
            m_notes.unknown_settings.insert(std::string(word));
    }

    // The block stays in this state until a request line, a cURL command or another request kind
    // turns up, so comments, declarations and scripts may precede it in any order.
    void read_before_request(std::string_view line)
    {
        if (line.empty())
            return;
        if (line.starts_with("@") && read_declaration(line))
            return;
        if (is_comment(line))
            return read_setting(line);
        if (line.starts_with("<")) {
            ++m_notes.pre_request_scripts;
            enter_script_if_open(line);
            return;
        }
        if (line.size() >= 5 && line.starts_with("curl ")) {
            ++m_notes.curl_commands;
            m_state = BlockState::Skipping;
            return;
        }
        read_request_line(line);
    }

    void read_request_line(std::string_view line)
    {
        auto [word, rest] = split_first_word(line);
        if (is_method(word) && !rest.empty()) {
            start_request(std::string(word), without_version(rest));
        } else if (is_method(word)) {
            // The state is left unchanged, so a later line of the block can still supply the
            // request.
            m_notes.lines_without_url.emplace_back(std::string(word), m_line_number);
        } else if (auto kind = other_kind_name(word); !kind.empty() && !rest.empty()) {
            ++m_notes.request_kinds[std::string(kind)];
            m_state = BlockState::Skipping;
        } else if (word.starts_with("http://") || word.starts_with("https://") || word.starts_with("{{")) {
            // A bare URL means GET, but only when nothing or a version follows it. Other text
            // before the request is ignored.
            if (rest.empty() || rest.starts_with("HTTP/"))
                start_request("GET", word);
        }
    }

    void start_request(std::string method, std::string_view url)
    {
        m_block.method = std::move(method);
        m_block.url = std::string(url);
        m_state = BlockState::Headers;
    }

    void read_header(std::string_view line)
    {
        if (line.empty()) {
            m_state = BlockState::Body;
        } else if (is_comment(line)) {
        } else if ((line.starts_with("?") || line.starts_with("&")) && m_block.headers.empty()) {
            // Query parts on lines of their own extend the URL until the first header: "/users",
            // "?page=2" and "&size=5" become "/users?page=2&size=5".
            m_block.url.append(line);
        } else if (line.starts_with(">")) {
            // Tested before the colon, because a handler's script may contain one and would be
            // taken for a header.
            count_handler(line);
        } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
            m_block.headers.emplace_back(std::string(trim_unicode_space(line.substr(0, colon))),
                std::string(trim_unicode_space(line.substr(colon + 1))));
        }
    }

    void read_body(const Line& line)
    {
        if (line.text.starts_with(">") || line.text.starts_with("<>"))
            return count_handler(line.text);
        // A file reference counts only as the first non-blank line of the body. In a multipart
        // body the same syntax belongs to one part, so the line is kept as text for form_row to
        // interpret.
        if (line.text.starts_with("< ") && !m_block.body_file &&
            std::all_of(m_block.body_lines.begin(), m_block.body_lines.end(), is_blank) &&
            !multipart_boundary(m_block.headers)) {
            m_block.body_file = std::string(trim_unicode_space(line.text.substr(2)));
            return;
        }
        m_block.body_lines.emplace_back(line.body);
    }

    // Stores the current block and resets m_block for the next one. A block without a method, such
    // as one with comments only or a skipped kind, gives no request. Blank lines are cut from both
    // ends of the body but kept inside it, so an all-blank body ends up empty and counts as no
    // body.
    void finish_http_request()
    {
        HttpFileRequest block = std::move(m_block);
        m_block = HttpFileRequest {};
        if (block.method.empty())
            return;
        auto& lines = block.body_lines;
        while (!lines.empty() && is_blank(lines.back()))
            lines.pop_back();
        auto first = std::find_if_not(lines.begin(), lines.end(), is_blank);
        lines.erase(lines.begin(), first);
        m_blocks.push_back(std::move(block));
    }

    // Owned by the caller and must outlive the reader.
    HttpFileNotes& m_notes;
    std::size_t m_line_number = 0;
    BlockState m_state = BlockState::BeforeRequest;
    bool m_in_script = false;
    HttpFileRequest m_block;
    std::vector<HttpFileRequest> m_blocks;
    Declarations m_declarations;
};

// The first declaration of a name wins across all sources. Values are compared after conversion,
// and repeating the same value is no conflict: host as "a", "a" and "b" keeps "a" and notes host
// once.
void collect_variables(Declarations declarations, Declarations& variables, HttpFileNotes& notes)
{
    for (auto& [name, written] : declarations) {
        auto value = convert_http_template(written, notes);
        auto known = std::find_if(
            variables.begin(), variables.end(), [&key = name](const auto& pair) { return pair.first == key; });
        if (known == variables.end())
            variables.emplace_back(std::move(name), std::move(value));
        else if (known->second != value)
            notes.conflicting_variables.insert(name);
    }
}

// The requests read that are noted instead of imported (other kinds, cURL commands).
std::uint64_t other_requests(const HttpFileNotes& notes)
{
    std::uint64_t n = notes.curl_commands;
    for (const auto& [kind, count] : notes.request_kinds)
        n += count;
    return n;
}

// Parts "api" and "users" give "api/users"; a source without parts goes by the collection's name.
std::string source_display_name(const std::vector<std::string>& parts, const std::string& collection_name)
{
    std::string out;
    for (const auto& part : parts)
        out += (out.empty() ? "" : "/") + part;
    return out.empty() ? collection_name : out;
}

} // namespace

// Goes down one folder per part, so sources that share leading parts share those folders. A
// request with the same name is not mistaken for a folder, since it has no "item" member. The
// folders are made even when there are no items to add.
void insert_items_at_path(Json& items, const std::vector<std::string>& parts, std::vector<Json> file_items)
{
    Json* list = &items;
    for (const auto& name : parts) {
        auto folder = std::find_if(list->begin(), list->end(), [&](const Json& element) {
            if (!element.is_object() || !element.contains("item"))
                return false;
            auto found = element.find("name");
            return found != element.end() && found->is_string() && found->get_ref<const std::string&>() == name;
        });
        if (folder == list->end()) {
            list->push_back(Json {{"name", name}, {"item", Json::array()}});
            // Points into the element just appended. The outer array is not changed again during
            // the descent, so the pointer stays valid.
            list = &list->back()["item"];
        } else {
            list = &(*folder)["item"];
        }
    }
    for (auto& item : file_items)
        list->push_back(std::move(item));
}

ParsedHttpFiles parse_http_file(std::vector<HttpFileSource> sources, const std::string& collection_name)
{
    ParsedHttpFiles out;
    Declarations variables;
    Json items = Json::array();
    for (auto& source : sources) {
        // Because the notes accumulate, only a comparison with the earlier total shows whether
        // this source held cURL commands or other request kinds. A source with nothing but those
        // is not reported as having no requests.
        const auto others_before = other_requests(out.notes);
        FileReader reader(out.notes);
        reader.read(source.text);
        collect_variables(reader.take_declarations(), variables, out.notes);
        std::vector<Json> file_items;
        auto blocks = reader.take_blocks();
        if (blocks.empty() && other_requests(out.notes) == others_before)
            out.notes.files_without_requests.push_back(source_display_name(source.parts, collection_name));
        for (auto& block : blocks)
            file_items.push_back(build_http_request_item(std::move(block), source.directory, out.notes));
        insert_items_at_path(items, source.parts, std::move(file_items));
    }
    Json variable = Json::array();
    for (auto& [name, value] : variables)
        variable.push_back(Json {{"key", std::move(name)}, {"value", std::move(value)}});
    out.collection = Json {{"info", {{"name", collection_name}, {"schema", std::string(collection_schema)}}},
        {"item", std::move(items)}, {"variable", std::move(variable)}};
    return out;
}

} // namespace lk::importers::http_file
