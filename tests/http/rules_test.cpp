/*
 * Checks the text and byte rules of the HTTP layer without a server: event stream parsing, failure
 * and body kinds, proxy and certificate matching, JSON layout, and curl and cookie lines. Most
 * tests walk a table of inputs and expected results and print the input when one fails, so a new
 * rule usually means a new row. The parser cases also depend on the order of their chunks, since
 * one parser keeps its state between them.
 */
#include <cstdlib>
#include <gtest/gtest.h>

#include "http/body_kind.h"
#include "http/client_certs.h"
#include "http/curl_lines.h"
#include "http/failure_kinds.h"
#include "http/proxy_resolution.h"
#include "http/reindent_json.h"
#include "http/sse_parser.h"
#include "http/url.h"
#include "support/reason_phrase.h"

namespace lk::http {
namespace {

// Appends value by value, so zero bytes stay in the string; a plain literal turned into a string
// would end at the first one.
std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

TEST(SseParser, FieldsLineEndsAndCuts)
{
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        std::vector<std::string> data;
        std::vector<std::string> events;
    };
    // In the CR case the line feed that opens the second chunk belongs to the line end before it.
    // Taken as a line of its own it would be blank and send "a" too early. The second byte order
    // mark becomes part of the field name, which then no longer reads data, so "b" is lost. A
    // block without its closing blank line gives no event.
    std::vector<Case> cases = {
        {"two data lines", {"data: a\ndata: b\n\n"}, {"a\nb"}, {"message"}},
        {"event with CRLF", {"event: tick\r\ndata:x\r\n\r\n"}, {"x"}, {"tick"}},
        {"two spaces keep one", {"data:  y\n\n"}, {" y"}, {"message"}},
        {"bare data field", {"data\n\n"}, {""}, {"message"}},
        {"comment only", {": hello\n\n"}, {}, {}},
        {"CR at a chunk end", {"data: a\r", "\ndata: b\r\n\r\n"}, {"a\nb"}, {"message"}},
        {"byte order mark skipped once",
            {"\xEF\xBB\xBF"
             "data: a\n\n\xEF\xBB\xBF"
             "data: b\n\n"},
            {"a"}, {"message"}},
        {"open block dropped", {"data: a\n\ndata: b\n"}, {"a"}, {"message"}},
        {"split anywhere", {"da", "ta: he", "llo\n", "\n"}, {"hello"}, {"message"}},
    };
    for (const auto& c : cases) {
        // A new parser for each case, so that only the chunks of one case share state.
        SseParser parser;
        std::vector<std::string> data, events;
        for (const auto& chunk : c.chunks) {
            for (auto& event : parser.parse(chunk)) {
                data.push_back(event.data);
                events.push_back(event.event);
                EXPECT_EQ(event.size, event.data.size()) << c.name;
            }
        }
        EXPECT_EQ(data, c.data) << c.name;
        EXPECT_EQ(events, c.events) << c.name;
    }
}

TEST(SseParser, IdsRetriesAndLongData)
{
    SseParser parser;
    auto events = parser.parse("id: 7\n\ndata: a\n\ndata: b\n\nretry: 3000\ndata: c\n\nretry: 3x\ndata: d\n\n"
                               "retry: 99999999999999999999\ndata: e\n\n");
    // Seven blocks would be too many to expect: the block with just an id gives no event, and five
    // blocks with data remain. The id 7 is handed to the next event and not repeated on the one
    // after it.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].id, "7");
    EXPECT_EQ(events[1].id, std::nullopt);
    EXPECT_EQ(events[2].retry, 3000u);
    // A retry with a letter in it, or one too large for its type, is dropped while the event
    // itself still arrives.
    EXPECT_EQ(events[3].retry, std::nullopt);
    EXPECT_EQ(events[4].retry, std::nullopt);

    std::string long_data(300000, 'a');
    // The character fills bytes 262143 and 262144. A cut after 262144 bytes would split it, so the
    // kept text ends one byte earlier, at 262143, while size still tells the full 300000.
    long_data[262143] = '\xC3'; // a two-byte character across the cut
    long_data[262144] = '\xA9';
    auto cut = SseParser().parse("data: " + long_data + "\n\n");
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].size, 300000u);
    EXPECT_TRUE(cut[0].cut);
    EXPECT_EQ(cut[0].data.size(), 262143u);
}

TEST(FailureKinds, CodesFirstBytesAndStatusLines)
{
    EXPECT_EQ(curl_error_kind(60), FailureKind::Tls);
    EXPECT_EQ(curl_error_kind(52), FailureKind::Network);
    EXPECT_EQ(curl_error_kind(26), FailureKind::File);
    // In libcurl this code is a proxy name that could not be resolved, so it counts as a name
    // lookup failure too.
    EXPECT_EQ(curl_error_kind(5), FailureKind::Dns);

    std::string hello = bytes({0x16, 0x03, 0x03, 0x00, 0x7a, 0x02, 0x00, 0x00, 0x76});
    EXPECT_EQ(non_http_kind(hello), FailureKind::ExpectsTls);
    EXPECT_TRUE(describe_first_bytes(hello).starts_with("16 03 03 00 7a 02"));
    EXPECT_EQ(non_http_kind(bytes({0, 0, 0x12, 4, 0, 0, 0, 0, 0, 0})), FailureKind::Http2Only);
    EXPECT_EQ(non_http_kind("SSH-2.0-OpenSSH_"), FailureKind::NotHttp);
    EXPECT_EQ(describe_first_bytes("SSH-2.0-OpenSSH_"), "SSH-2.0-OpenSSH_");
    // Text is shown as text only if its bytes are all printable. One control byte turns the whole
    // answer into hex, letters included.
    EXPECT_EQ(describe_first_bytes("ab\x01"), "61 62 01");
    EXPECT_EQ(describe_first_bytes("\xff"), "ff");

    struct Case {
        std::string line;
        std::uint32_t status;
        std::string version;
        std::string reason;
    };
    // A missing reason is filled in from the status, as with 404. 299 has no standard phrase and
    // stays empty. A reason the server did send is kept, even outside ASCII.
    std::vector<Case> cases = {
        {"HTTP/1.1 200 OK", 200, "1.1", "OK"},
        {"HTTP/2 200", 200, "2", "OK"},
        {"HTTP/1.1 404 ", 404, "1.1", "Not Found"},
        {"HTTP/1.1 299", 299, "1.1", ""},
        {"HTTP/1.1 200 Всё хорошо", 200, "1.1", "Всё хорошо"},
        {"", 0, "", ""},
    };
    for (const auto& c : cases) {
        auto parsed = parse_status_line(c.line, c.status);
        EXPECT_EQ(parsed.http_version, c.version) << c.line;
        EXPECT_EQ(parsed.status_text, c.reason) << c.line;
    }

    // The phases are differences between marks: tcp is 3 - 1 = 2, wait is 10 - 3.5 = 6.5 and
    // download is 12 - 10 = 2. The zero TLS mark means that phase did not happen.
    Timings plain = timings_from_marks(1, 3, 0, 3.5, 10, 12, 0);
    EXPECT_EQ(plain.tls, 0);
    EXPECT_EQ(plain.tcp, 2);
    EXPECT_EQ(plain.wait, 6.5);
    EXPECT_EQ(plain.download, 2);
    // Marks that were not reached are 0. Plain subtraction would give 0 - 1 = -1 for tcp and 5 - 0
    // = 5 for download, so these phases must read 0.
    Timings failed = timings_from_marks(1, 0, 0, 0, 0, 5, 0);
    EXPECT_EQ(failed.wait, 0);
    EXPECT_EQ(failed.download, 0);
    EXPECT_EQ(failed.tcp, 0);
}

TEST(BodyKinds, ContentTypesBytesAndCharsets)
{
    struct Case {
        std::string type;
        std::string body;
        std::string kind;
    };
    std::string png = bytes({0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0});
    // The two-byte character sits at offsets 4095 and 4096. A check that looks at the first 4096
    // bytes sees half of it and must still answer text.
    std::string split_character = std::string(4095, 'a') + "\xC3\xA9" + std::string(903, 'b');
    // A clear content type decides before the bytes do, so XHTML is html despite its +xml ending.
    // An octet-stream type is generic: readable words make it text, but a PNG under it stays
    // binary and not image. An empty body is empty whatever the type says.
    std::vector<Case> cases = {
        {"application/problem+json; charset=utf-8", "{}", "json"},
        {"IMAGE/PNG", png, "image"},
        {"image/svg+xml", "<svg/>", "xml"},
        {"text/javascript", "x", "text"},
        {"application/xhtml+xml", "<html/>", "html"},
        {"", "  [1]", "json"},
        {"", "<!DOCTYPE html><html>", "html"},
        {"", "<?xml version=\"1.0\"?><a/>", "xml"},
        {"", "\r\n\t", "text"},
        {"", std::string("a\0b", 3), "binary"},
        {"application/octet-stream", "plain words", "text"},
        {"application/octet-stream", png, "binary"},
        {"", split_character, "text"},
        {"text/plain", "", "empty"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(body_kind(c.type, c.body), c.kind) << c.type << " / " << c.body.substr(0, 20);

    // The charset comes back in lower case and without quotes; a parameter with no equals sign
    // counts as none.
    EXPECT_EQ(content_type_charset("text/html; Charset=UTF-8"), "utf-8");
    EXPECT_EQ(content_type_charset("text/html; charset=\"UTF-8\""), "utf-8");
    EXPECT_EQ(content_type_charset("text/html"), std::nullopt);
    EXPECT_EQ(content_type_charset("text/html; charset"), std::nullopt);
    EXPECT_EQ(content_type_charset("text/plain; a=b; charset=latin1"), "latin1");
    EXPECT_EQ(reason_phrase(404), "Not Found");
    // A status without a phrase in the table gives an empty string.
    EXPECT_EQ(reason_phrase(421), "");
    EXPECT_EQ(reason_phrase(418), "I'm a teapot");

    // Names are compared without the blanks around them, so " Date " is dropped. Set-Cookie is
    // matched as a whole name, which lets Set-Cookie2 through, and the order of the kept headers
    // does not change.
    auto kept = forwardable_headers({{"Content-Length", "1"}, {" Date ", "x"}, {"Access-Control-Allow-Origin", "*"},
        {"Content-Type", "a"}, {"ETag", "b"}, {"Set-Cookie2", "c"}, {"Set-Cookie", "d"}});
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].first, "Content-Type");
    EXPECT_EQ(kept[2].first, "Set-Cookie2");
}

TEST(ProxyRules, BypassEntriesAndMatching)
{
    EXPECT_EQ(
        split_bypass_list("localhost, 127.0.0.1, ::1"), (std::vector<std::string> {"localhost", "127.0.0.1", "::1"}));
    struct Normal {
        std::string entry;
        std::optional<std::string> normalised;
    };
    // A trailing star becomes a prefix of 8 bits for each number before it: 192.168.* has two,
    // hence /16. Missing numbers in a range are filled with zeros. Entries that only look like
    // addresses, such as 300.*, stay as written, and those with nothing left to match give no
    // entry.
    std::vector<Normal> normals = {
        {"*.Example.COM.", "example.com"},
        {"[::1]", "::1"},
        {"10.*", "10.0.0.0/8"},
        {"192.168.*", "192.168.0.0/16"},
        {"192.168.1.*", "192.168.1.0/24"},
        {"10.1/16", "10.1.0.0/16"},
        {"300.*", "300.*"},
        {"1.2.3.4.*", "1.2.3.4.*"},
        {"<local>", std::nullopt},
        {"*", "*"},
        {" . ", std::nullopt},
    };
    for (const auto& n : normals)
        EXPECT_EQ(normalize_bypass_entry(n.entry), n.normalised) << n.entry;

    struct Match {
        std::string host;
        std::vector<std::string> entries;
        bool bypass;
    };
    // A name covers itself and its subdomains, but only at a dot, so badexample.com does not
    // match. A /0 range covers its own address family and not the other. A length above 32 acts as
    // 32 for IPv4, so /40 matches the one address, and a missing length matches nothing.
    std::vector<Match> matches = {
        {"example.com", {"example.com"}, true},
        {"a.b.example.com", {"example.com"}, true},
        {"badexample.com", {"example.com"}, false},
        {"::1", {"::1"}, true},
        {"10.200.3.4", {"10.0.0.0/8"}, true},
        {"10.example", {"10.0.0.0/8"}, false},
        {"1.2.3.4", {"300.*"}, false},
        {"9.9.9.9", {"10.0.0.0/0"}, true},
        {"::2", {"10.0.0.0/0"}, false},
        {"fe80::1", {"::/0"}, true},
        {"10.0.0.1", {"10.0.0.1/40"}, true},
        {"10.0.0.2", {"10.0.0.1/40"}, false},
        {"10.0.0.1", {"10.0.0.0/"}, false},
        {"anything", {"*"}, true},
        {"Example.COM.", {"example.com"}, true},
        {"127.0.0.1", {"::ffff:127.0.0.1"}, false},
    };
    for (const auto& m : matches)
        EXPECT_EQ(bypasses_proxy(m.host, m.entries), m.bypass) << m.host << " " << m.entries[0];

    // The last value is exclude_simple, which sends hosts without a dot past the proxy. ::1 has no
    // dot either, but as an address it is not a simple name.
    ResolvedProxy simple {"http://p:1", "", "", {}, true};
    EXPECT_FALSE(use_proxy_for_host(simple, "intranet"));
    EXPECT_TRUE(use_proxy_for_host(simple, "intranet.local"));
    EXPECT_TRUE(use_proxy_for_host(simple, "::1"));

    network::ProxySettings custom {network::ProxyMode::Custom, "proxy:3128", "u", "", "<local>, a.com"};
    auto url = parse_url("https://intranet/x");
    ProxyCache proxies;
    auto resolved = resolve_proxy(custom, *url, proxies);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->url, "http://proxy:3128");
    // The <local> entry is taken out of a custom list and does not turn on exclude_simple.
    EXPECT_EQ(resolved->bypass, (std::vector<std::string> {"a.com"}));
    EXPECT_FALSE(resolved->exclude_simple);
    custom.url = "socks5h://s:1080";
    EXPECT_EQ(resolve_proxy(custom, *url, proxies)->url, "socks5h://s:1080");
    custom.url = "   ";
    // An address of blanks counts as no proxy at all.
    EXPECT_FALSE(resolve_proxy(custom, *url, proxies));

    // An entry without a leading keyword is not understood and makes the caller fall back. Of
    // several proxies the first one is used, and SOCKS becomes socks5h, where the proxy looks up
    // the host name.
    EXPECT_EQ(pac_answer_from_text("P:8080; Q:8080").kind, PacAnswer::Kind::FallBack);
    EXPECT_EQ(pac_answer_from_text("PROXY P:8080; PROXY Q:8080").proxy.url, "http://P:8080");
    EXPECT_EQ(pac_answer_from_text("DIRECT").kind, PacAnswer::Kind::Direct);
    EXPECT_EQ(pac_answer_from_text("SOCKS s:1").proxy.url, "socks5h://s:1");
}

TEST(HostRules, UrlHostsPatternsAndDeviceName)
{
    struct Host {
        std::string url;
        std::optional<std::pair<std::string, int>> host;
    };
    // Hosts come back in lower case and without brackets, with the port of the scheme when none is
    // given. The gopher address does parse, so it is url_host that gives no host for it.
    std::vector<Host> hosts = {
        {"HTTPS://Example.COM/a", std::pair<std::string, int> {"example.com", 443}},
        {"http://[::1]:8080/", std::pair<std::string, int> {"::1", 8080}},
        {"wss://h", std::pair<std::string, int> {"h", 443}},
        {"ws://h", std::pair<std::string, int> {"h", 80}},
        {"gopher://h/", std::nullopt},
    };
    for (const auto& h : hosts) {
        auto parsed = parse_url(h.url);
        ASSERT_TRUE(parsed) << h.url;
        auto found = url_host(*parsed);
        // Stops the test on a mismatch, so the expected host below is read only when it exists.
        ASSERT_EQ(found.has_value(), h.host.has_value()) << h.url;
        if (found) {
            EXPECT_EQ(found->host, h.host->first);
            EXPECT_EQ(found->port, h.host->second);
        }
    }
    struct Pattern {
        std::string pattern;
        std::string host;
        int port;
        bool matches;
    };
    // A port narrows the match only if it is a number; an empty or wordy one is ignored. The star
    // form covers subdomains of whatever depth but not the domain itself. Unlike in a bypass list,
    // a lone star matches nothing, so a certificate is not offered to every host. An address
    // without brackets is not split at its colons.
    std::vector<Pattern> patterns = {
        {"https://api.example.com:8443/path", "api.example.com", 8443, true},
        {"https://api.example.com:8443/path", "api.example.com", 443, false},
        {"api.example.com", "api.example.com", 1, true},
        {"api.example.com:", "api.example.com", 1, true},
        {"api.example.com:abc", "api.example.com", 1, true},
        {"*.example.com", "a.example.com", 443, true},
        {"*.example.com", "b.a.example.com", 443, true},
        {"*.example.com", "example.com", 443, false},
        {"*.example.com", "badexample.com", 443, false},
        {"[::1]:8443", "::1", 8443, true},
        {"[::1]:8443", "::1", 443, false},
        {"::1", "::1", 5, true},
        {"[::1]", "::1", 5, true},
        {"*", "host", 5, false},
        {"", "host", 5, false},
    };
    for (const auto& p : patterns)
        EXPECT_EQ(cert_host_matches(p.pattern, p.host, static_cast<std::uint16_t>(p.port)), p.matches)
            << p.pattern << " " << p.host << ":" << p.port;

    std::vector<network::ClientCert> certs = {
        {"h", "disabled.pem", "", "", false},
        {"h", "  ", "", "", true},
        {"h", "first.pem", "", "", true},
        {"h", "second.pem", "", "", true},
    };
    // Disabled entries and those with a blank path are passed over, and the first usable one wins
    // over later ones.
    EXPECT_EQ(choose_client_cert(certs, "h", 443)->cert, "first.pem");
    EXPECT_FALSE(choose_client_cert(certs, "", 0));
    EXPECT_TRUE(cert_file_is_pkcs12("  C:/certs/ME.PFX "));

    ::setenv("COMPUTERNAME", "  ", 1);
    ::setenv("HOSTNAME", "build-01", 1);
    // A COMPUTERNAME that is set but blank still hides HOSTNAME and leads to the fixed name.
    // HOSTNAME gets its turn only once the first is unset, and its value is returned with its
    // blanks. These calls change the environment of the whole test process.
    EXPECT_EQ(device_name(), "Computer");
    ::unsetenv("COMPUTERNAME");
    EXPECT_EQ(device_name(), "build-01");
    ::setenv("HOSTNAME", " spaced ", 1);
    EXPECT_EQ(device_name(), " spaced ");
}

TEST(Reindent, LayoutAndRefusals)
{
    struct Case {
        std::string input;
        std::string output;
    };
    // Input that is not balanced JSON comes back untouched, and so does a byte order mark with
    // what follows it. Numbers keep their spelling, 1.50 included, because the text is laid out
    // and not converted. The comma and the escaped quote inside a string start no new line. Two
    // values in a row are laid out one after the other.
    std::vector<Case> cases = {
        {"[ \n ]", "[]"},
        {"{ }", "{}"},
        {R"({"a":"x\",y","b":[1.50,-2e+3]})", "{\n  \"a\": \"x\\\",y\",\n  \"b\": [\n    1.50,\n    -2e+3\n  ]\n}"},
        {"{}{\"a\":1}", "{}{\n  \"a\": 1\n}"},
        {"[1/2]", "[1/2]"},
        {"[1)", "[1)"},
        {"\xEF\xBB\xBF[1]", "\xEF\xBB\xBF[1]"},
        {"[1}", "[1}"},
        {"[1", "[1"},
        {"1,2", "1,2"},
        {"\"open", "\"open"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reindent_json(c.input), c.output) << c.input;

    // Deep nesting stops indenting further, so the output stays proportional to the input.
    std::string deep = std::string(20000, '[') + "1" + std::string(20000, ']');
    std::string indented = reindent_json(deep);
    EXPECT_NE(indented, deep);
    // A character can bring itself, a line break and a capped number of spaces. Without the cap
    // the opening brackets alone would need 2 * (1 + ... + 19999), nearly 400 million spaces.
    EXPECT_LT(indented.size(), deep.size() * (2 * reindent_max_indent_levels + 3));
    EXPECT_NE(indented.find("\n" + std::string(2 * reindent_max_indent_levels, ' ') + "["), std::string::npos);
}

TEST(CurlLines, HeadersAndCookieLines)
{
    // CR and LF each turn into a blank, so a value cannot begin a header line of its own.
    EXPECT_EQ(curl_header_line(" X-A ", "1\r\n2"), "X-A: 1  2");
    // curl takes a name with a semicolon as a header with an empty value; with a colon and nothing
    // after it, curl would leave the header out.
    EXPECT_EQ(curl_header_line("X-Empty", ""), "X-Empty;");
    EXPECT_EQ(trim_trailing_semicolons("a=1; b=2;;"), "a=1; b=2");
    EXPECT_EQ(trim_trailing_semicolons(";;"), "");

    db::Cookie cookie {".example.com", true, "/", false, 1700000000, "sid", "a b", true};
    std::string line = netscape_cookie_line(cookie);
    EXPECT_EQ(line, "#HttpOnly_.example.com\tTRUE\t/\tFALSE\t1700000000\tsid\ta b");
    // The line starts with # and is still a cookie, because the HttpOnly prefix is recognised
    // before comments are skipped. The blank in the value survives since tabs separate the fields.
    EXPECT_EQ(parse_netscape_cookie_line(line), cookie);
    EXPECT_FALSE(parse_netscape_cookie_line("# comment\tTRUE\t/\tFALSE\t0\ta\tb"));
    // Six fields are too few, and an empty name is refused even with seven.
    EXPECT_FALSE(parse_netscape_cookie_line("d\tTRUE\t/\tFALSE\t0\ta"));
    EXPECT_FALSE(parse_netscape_cookie_line("d\tTRUE\t/\tFALSE\t0\t\tb"));
    // An expiry that is no number reads as 0 and does not spoil the line; a leading plus sign is
    // accepted.
    EXPECT_EQ(parse_netscape_cookie_line("d\ttrue\t/\tfalse\tsoon\ta\tb")->expires, 0);
    EXPECT_EQ(parse_netscape_cookie_line("d\ttrue\t/\tfalse\t+12\ta\tb")->expires, 12);
}

} // namespace
} // namespace lk::http
