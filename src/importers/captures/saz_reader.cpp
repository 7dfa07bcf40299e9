/*
 * Pairs the request and response files of a Fiddler archive by session and turns each pair into a
 * HAR entry. saz_to_entries first sorts the archive indexes into a map by session, without reading
 * contents, then passes each slot to SessionReader in key order. The reader keeps one budget of
 * decompressed bytes for the whole archive, along with the entries and the counts of what was left
 * out. Its result is moved out at the end, so take() has to be the last call.
 */
#include "importers/captures/saz_reader.h"

#include <map>
#include <vector>

#include "importers/captures/body_decoding.h"
#include "importers/captures/raw_message.h"
#include "support/ascii_text.h"

namespace lk::importers::captures {

namespace {

// Members compare in declared order: the number first, so session 2 precedes 10, then the text,
// which keeps "1" and "01" apart as separate sessions.
struct SessionKey {
    std::uint64_t number;
    std::string text;
    auto operator<=>(const SessionKey&) const = default;
};

// Archive indexes of the two files; either may be missing.
struct SessionSlot {
    std::optional<std::uint64_t> request;
    std::optional<std::uint64_t> response;
};

// Expects digits only, as saz_entry_name ensures. A number too large for 64 bits is held at the
// maximum, and the text then decides the order among such keys.
SessionKey session_key(const std::string& digits)
{
    std::uint64_t number = 0;
    for (char c : digits) {
        auto digit = static_cast<std::uint64_t>(c - '0');
        if (number > (UINT64_MAX - digit) / 10) {
            number = UINT64_MAX;
            break;
        }
        number = number * 10 + digit;
    }
    return {number, digits};
}

std::vector<std::string_view> whitespace_tokens(std::string_view line)
{
    std::vector<std::string_view> tokens;
    constexpr std::string_view space = " \t\n\f\r";
    for (std::size_t at = line.find_first_not_of(space); at != std::string_view::npos;
         at = line.find_first_not_of(space, at)) {
        auto end = line.find_first_of(space, at);
        tokens.push_back(line.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        // At the end of the line this is npos, from which the next search finds nothing and the
        // loop ends.
        at = end;
    }
    return tokens;
}

std::string header_or_empty(const HeaderLines& headers, std::string_view name)
{
    const std::string* value = find_header(headers, name);
    return value ? *value : std::string();
}

// The final message of a response, past interim 100 and 103 answers.
std::optional<RawHttpMessage> final_response(std::string_view bytes)
{
    auto message = split_http_message(bytes);
    // An interim answer has no body of its own, so what follows its blank line is the next
    // message: a 100 followed by a 200 yields the 200. If nothing follows, the interim answer
    // itself is returned. The body views all refer to the original bytes, so replacing the message
    // does not invalidate them.
    while (message) {
        auto status = read_status_line(message->start_line);
        if (!status || (status->status != 100 && status->status != 103) || message->body.empty())
            break;
        auto next = split_http_message(message->body);
        if (!next)
            break;
        message = std::move(next);
    }
    return message;
}

class SessionReader {
public:
    explicit SessionReader(const CaptureArchive& archive) : m_archive(archive) { }

    // A session needs a readable request with a method and a target, or it is skipped. The
    // response is optional: an unreadable one adds to the unreadable count and the entry is kept
    // without it.
    void read(const SessionSlot& slot)
    {
        if (!slot.request)
            return skip();
        // Both files are read and charged to the budget before the request is parsed, so a session
        // skipped later still uses it up. The bytes must stay alive until the body is decoded,
        // since the split message only views them.
        auto request_bytes = read_saz_entry(m_archive, *slot.request, m_budget);
        if (!request_bytes)
            return skip();
        std::optional<std::string> response_bytes;
        if (slot.response) {
            response_bytes = read_saz_entry(m_archive, *slot.response, m_budget);
            if (!response_bytes)
                ++m_out.unreadable_bodies;
        }
        auto request = split_http_message(*request_bytes);
        if (!request)
            return skip();
        auto tokens = whitespace_tokens(request->start_line);
        if (tokens.size() < 2 || iequals_ascii(tokens[0], "CONNECT"))
            return skip();
        std::string url(tokens[1]);
        if (url.starts_with('/')) {
            const std::string* host = find_header(request->headers, "Host");
            if (!host)
                return skip();
            url = (host->ends_with(":443") ? "https://" : "http://") + *host + url;
        }
        Json har_request {{"method", std::string(tokens[0])}, {"url", std::move(url)},
            {"headers", har_header_list(request->headers)}};
        if (auto text = decode_capture_body(*request, m_out.unreadable_bodies))
            har_request["postData"] = Json {
                {"mimeType", header_or_empty(request->headers, "Content-Type")}, {"text", std::move(*text)}};
        Json entry {{"request", std::move(har_request)}};
        // A response without a readable status line comes back as JSON null, leaving an entry with
        // only the request.
        if (response_bytes)
            if (auto response = response_json(*response_bytes); !response.is_null())
                entry["response"] = std::move(response);
        m_out.entries.push_back(std::move(entry));
    }

    CaptureEntries take() { return std::move(m_out); }
    void skip() { ++m_out.skipped; }

private:
    Json response_json(std::string_view bytes)
    {
        auto message = final_response(bytes);
        if (!message)
            return nullptr;
        auto status = read_status_line(message->start_line);
        if (!status)
            return nullptr;
        auto text = decode_capture_body(*message, m_out.unreadable_bodies);
        return har_response_json(status->status, status->reason, header_or_empty(message->headers, "Content-Type"),
            text ? std::move(*text) : std::string(), har_header_list(message->headers));
    }

    const CaptureArchive& m_archive;
    // Shared by all sessions and equal to 32 entries of the largest allowed size. As it runs out,
    // later files no longer fit and their sessions are skipped or lose their response.
    std::uint64_t m_budget = max_saz_total;
    CaptureEntries m_out;
};

} // namespace

// Only the innermost folder must be "raw", in any case and with either slash: "x/raw/0012_c.txt"
// gives session "0012" and the request side. Leading zeros are kept, and a name such as
// "raw/12_m.xml" gives none.
std::optional<SazEntryName> saz_entry_name(std::string_view name)
{
    auto slash = name.find_last_of("/\\");
    if (slash == std::string_view::npos)
        return std::nullopt;
    auto folder = name.substr(0, slash);
    auto folder_slash = folder.find_last_of("/\\");
    if (!iequals_ascii(folder_slash == std::string_view::npos ? folder : folder.substr(folder_slash + 1), "raw"))
        return std::nullopt;
    auto file = name.substr(slash + 1);
    auto underscore = file.rfind('_');
    if (underscore == std::string_view::npos || underscore == 0)
        return std::nullopt;
    auto digits = file.substr(0, underscore);
    for (char c : digits)
        if (c < '0' || c > '9')
            return std::nullopt;
    auto part = ascii_lower(file.substr(underscore + 1));
    if (part == "c.txt")
        return SazEntryName {std::string(digits), SazPart::Request};
    if (part == "s.txt")
        return SazEntryName {std::string(digits), SazPart::Response};
    return std::nullopt;
}

std::optional<std::string> read_saz_entry(const CaptureArchive& archive, std::uint64_t index, std::uint64_t& budget)
{
    auto size = archive.declared_size(index);
    const auto cap = std::min(budget, max_saz_entry);
    // The declared size turns away an oversized entry before any decompression. It is only the
    // archive's own claim, so the bytes actually read are checked against the cap again.
    if (!size || *size > cap)
        return std::nullopt;
    auto bytes = archive.read(index, cap);
    if (!bytes || bytes->size() > cap)
        return std::nullopt;
    // Cannot wrap, because the cap is never above the budget. A failed read costs nothing.
    budget -= bytes->size();
    return bytes;
}

CaptureEntries saz_to_entries(const CaptureArchive& archive)
{
    std::map<SessionKey, SessionSlot> sessions;
    SessionReader reader(archive);
    const auto count = archive.entry_count();
    for (std::uint64_t index = 0; index < count; ++index) {
        auto name = archive.entry_name(index);
        if (!name) {
            reader.skip();
            continue;
        }
        auto parsed = saz_entry_name(*name);
        // Other files in the archive are passed over without counting as skipped.
        if (!parsed)
            continue;
        // When two entries name the same session and side, the later index replaces the earlier
        // one.
        auto& slot = sessions[session_key(parsed->session)];
        (parsed->part == SazPart::Request ? slot.request : slot.response) = index;
    }
    for (const auto& [key, slot] : sessions)
        reader.read(slot);
    return reader.take();
}

} // namespace lk::importers::captures
