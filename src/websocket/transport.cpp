/*
 * Brings a TCP stream to the point where bytes written to it reach the target, either directly or
 * through a proxy. open_transport reads the proxy's URL, connects to the proxy and then asks for a
 * tunnel, with http_connect for HTTP or socks_connect for SOCKS5. The tunnel helpers exchange
 * their messages strictly in turn on the same stream, and the first failure ends the attempt with
 * a text for the user. Whatever comes next, TLS or the WebSocket handshake, starts on that stream.
 */
#include "websocket/transport.h"

#include <array>
#include <vector>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>

#include "support/base64.h"

namespace lk::websocket {

namespace asio = boost::asio;
namespace beast = boost::beast;
using asio::ip::tcp;
using boost::system::error_code;

namespace {

constexpr auto awaitable_tuple = asio::as_tuple(asio::use_awaitable);

struct Endpoint {
    std::string host;
    std::uint16_t port = 0;
};

// Gives the whole list of addresses found, so that connect can try them in turn.
asio::awaitable<Result<tcp::resolver::results_type, std::string>> resolve(const Endpoint& endpoint)
{
    tcp::resolver resolver(co_await asio::this_coro::executor);
    auto [error, results] = co_await resolver.async_resolve(
        endpoint.host, std::to_string(endpoint.port), awaitable_tuple);
    if (error)
        co_return "Cannot find the host " + endpoint.host + ": " + failure_text(error);
    co_return results;
}

asio::awaitable<Opened> connect(beast::tcp_stream& stream, const Endpoint& endpoint)
{
    auto results = co_await resolve(endpoint);
    if (results.is_error())
        co_return results.release_error();
    // Tries each resolved address until one accepts; the error is reported only when none does.
    auto [error, connected] = co_await stream.async_connect(results.value(), awaitable_tuple);
    if (error)
        co_return failure_text(error);
    co_return Opened {};
}

// Repeats partial writes until all bytes are out. Only the proxy exchanges use it, which is why
// the failure names the proxy.
asio::awaitable<Opened> write_all(beast::tcp_stream& stream, std::string_view bytes)
{
    auto [error, written] = co_await asio::async_write(
        stream, asio::buffer(bytes.data(), bytes.size()), awaitable_tuple);
    if (error)
        co_return "The proxy closed the connection: " + failure_text(error);
    co_return Opened {};
}

// Waits for exactly this many bytes and takes no more, so whatever follows stays in the stream for
// the next step.
asio::awaitable<Result<std::vector<unsigned char>, std::string>> read_exactly(
    beast::tcp_stream& stream, std::size_t size)
{
    std::vector<unsigned char> bytes(size);
    auto [error, read] = co_await asio::async_read(stream, asio::buffer(bytes), awaitable_tuple);
    if (error)
        co_return "The proxy closed the connection: " + failure_text(error);
    co_return bytes;
}

// Only the request line, Host and the proxy's credentials: the user's headers
// (cookies among them) go to the target alone.
asio::awaitable<Opened> http_connect(
    beast::tcp_stream& stream, const http::ResolvedProxy& proxy, const WsTarget& target)
{
    std::string where = authority(target.host, target.port);
    std::string request = "CONNECT " + where + " HTTP/1.1\r\nHost: " + where + "\r\n";
    // A proxy without a user name gets no credentials header.
    if (!proxy.username.empty())
        request += "Proxy-Authorization: Basic " + base64_encode(proxy.username + ":" + proxy.password) + "\r\n";
    request += "\r\n";
    auto written = co_await write_all(stream, request);
    if (written.is_error())
        co_return written;
    beast::flat_buffer buffer;
    beast::http::response_parser<beast::http::empty_body> parser;
    // The answer to CONNECT has no body to read: after the header, the connection belongs to the
    // tunnel.
    parser.skip(true);
    auto [error, read] = co_await beast::http::async_read_header(stream, buffer, parser, awaitable_tuple);
    if (error)
        co_return "The proxy did not answer the tunnel request: " + failure_text(error);
    const auto& answer = parser.get();
    // Any other status means there is no tunnel; a proxy wanting credentials, for instance, shows
    // up here as 407.
    if (answer.result_int() != 200)
        co_return "The proxy refused the tunnel: HTTP " + std::to_string(answer.result_int()) + " " +
            std::string(answer.reason());
    co_return Opened {};
}

// Words for the second byte of a SOCKS5 reply. The caller has already handled 0, which means
// success.
const char* socks_reply_text(unsigned char code)
{
    switch (code) {
    case 1: return "general failure";
    case 2: return "not allowed by its rules";
    case 3: return "the network is unreachable";
    case 4: return "the host is unreachable";
    case 5: return "the connection was refused";
    case 6: return "the time to live expired";
    case 7: return "the command is not supported";
    case 8: return "the address type is not supported";
    default: return "unknown failure";
    }
}

asio::awaitable<Opened> socks_sign_in(beast::tcp_stream& stream, const http::ResolvedProxy& proxy)
{
    bool with_password = !proxy.username.empty();
    // The bytes are the version 5, the number of methods offered, and the methods: 0 for no
    // sign-in, 2 for user name and password. The explicit lengths are needed because a zero byte
    // would otherwise end the string early.
    std::string greeting = with_password ? std::string("\x05\x02\x00\x02", 4) : std::string("\x05\x01\x00", 3);
    auto sent = co_await write_all(stream, greeting);
    if (sent.is_error())
        co_return sent;
    auto chosen = co_await read_exactly(stream, 2);
    if (chosen.is_error())
        co_return chosen.release_error();
    // The second byte is the method the proxy picked. With 0 it wants no sign-in, and the
    // credentials are not sent even if there are some.
    unsigned char method = chosen.value()[1];
    if (method == 0)
        co_return Opened {};
    // Also covers 255, the proxy's way of saying that no offered method suits it.
    if (method != 2 || !with_password)
        co_return std::string("The SOCKS proxy accepts none of the ways to sign in that were given");
    // Each length travels in a single byte, so a longer value could not be written.
    if (proxy.username.size() > 255 || proxy.password.size() > 255)
        co_return std::string("The SOCKS user name and password are up to 255 bytes each");
    // The sign-in message has its own version, 1, not the 5 of SOCKS. User "bob" with password
    // "pw" gives 1, 3, "bob", 2, "pw": eight bytes.
    std::string login = "\x01";
    login += static_cast<char>(proxy.username.size());
    login += proxy.username;
    login += static_cast<char>(proxy.password.size());
    login += proxy.password;
    sent = co_await write_all(stream, login);
    if (sent.is_error())
        co_return sent;
    auto answer = co_await read_exactly(stream, 2);
    if (answer.is_error())
        co_return answer.release_error();
    if (answer.value()[1] != 0)
        co_return std::string("The SOCKS proxy refused the user name or password");
    co_return Opened {};
}

// The target as SOCKS5 writes it: by name (socks5h), else the address resolved here.
asio::awaitable<Result<std::vector<char>, std::string>> socks_address(bool by_name, const WsTarget& target)
{
    std::vector<char> out;
    // A name is written as type 3, its length in one byte, then its characters: "a.io" becomes 3,
    // 4, "a.io".
    if (by_name) {
        if (target.host.size() > 255)
            co_return std::string("The host name is too long for a SOCKS proxy");
        out.push_back(3);
        out.push_back(static_cast<char>(target.host.size()));
        out.insert(out.end(), target.host.begin(), target.host.end());
        co_return out;
    }
    Endpoint endpoint {target.host, target.port};
    auto results = co_await resolve(endpoint);
    if (results.is_error())
        co_return results.release_error();
    // Only the first address is used, as the request has room for one; a successful lookup has at
    // least one result.
    auto address = results.value().begin()->endpoint().address();
    if (address.is_v4()) {
        auto bytes = address.to_v4().to_bytes();
        out.push_back(1);
        out.insert(out.end(), bytes.begin(), bytes.end());
    } else {
        auto bytes = address.to_v6().to_bytes();
        out.push_back(4);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    co_return out;
}

asio::awaitable<Opened> socks_connect(
    beast::tcp_stream& stream, const http::ResolvedProxy& proxy, bool by_name, const WsTarget& target)
{
    auto signed_in = co_await socks_sign_in(stream, proxy);
    if (signed_in.is_error())
        co_return signed_in;
    auto address = co_await socks_address(by_name, target);
    if (address.is_error())
        co_return address.release_error();
    // Version 5, command 1 (connect) and a reserved zero; the address and port complete the
    // request.
    std::string request("\x05\x01\x00", 3);
    request.append(address.value().begin(), address.value().end());
    // The port goes high byte first: 443 is sent as 1, 187.
    request += static_cast<char>(target.port >> 8);
    request += static_cast<char>(target.port & 0xff);
    auto sent = co_await write_all(stream, request);
    if (sent.is_error())
        co_return sent;
    // The fixed start of the reply: version, result, a reserved byte and the type of the address
    // that follows.
    auto reply = co_await read_exactly(stream, 4);
    if (reply.is_error())
        co_return reply.release_error();
    if (reply.value()[1] != 0)
        co_return std::string("The SOCKS proxy could not connect: ") + socks_reply_text(reply.value()[1]);
    // The reply's address length depends on its type: 4 bytes for IPv4, 16 for IPv6, and for a
    // name the count in the byte read next.
    std::size_t rest = reply.value()[3] == 1 ? 4 : reply.value()[3] == 4 ? 16 : 0;
    if (reply.value()[3] == 3) {
        auto length = co_await read_exactly(stream, 1);
        if (length.is_error())
            co_return length.release_error();
        rest = length.value()[0];
    }
    // The address and its two-byte port are not used but must be read off, or they would be taken
    // for the start of the target's answer. For IPv4 that is 6 bytes.
    auto bound = co_await read_exactly(stream, rest + 2);
    if (bound.is_error())
        co_return bound.release_error();
    co_return Opened {};
}

} // namespace

// Gives an expired stream deadline wording of its own; other errors keep their library text.
std::string failure_text(const error_code& error)
{
    if (error == beast::error::timeout)
        return "The server did not answer in time";
    return error.message();
}

asio::awaitable<Opened> open_transport(
    beast::tcp_stream& stream, const http::ConnectionRules& rules, const WsTarget& target)
{
    if (!rules.proxy) {
        Endpoint direct {target.host, target.port};
        auto connected = co_await connect(stream, direct);
        co_return connected;
    }
    const auto& proxy = *rules.proxy;
    auto parsed = http::parse_url(proxy.url);
    auto where = parsed ? http::url_host(*parsed) : std::nullopt;
    // Covers both a URL that does not parse and one without a usable host, so parsed can be
    // dereferenced from here on.
    if (!where)
        co_return "The proxy address is not valid: " + proxy.url;
    std::string scheme = parsed->scheme;
    if (scheme != "http" && scheme != "socks5" && scheme != "socks5h")
        co_return "A WebSocket cannot go through a " + scheme + " proxy: use an http or socks5 proxy";
    if (scheme == "socks5" || scheme == "socks5h") {
        if (!parsed->port)
            where->port = 1080;
    }
    Endpoint proxy_end {where->host, where->port};
    auto connected = co_await connect(stream, proxy_end);
    // Tells a failure to reach the proxy apart from a failure of the tunnel behind it.
    if (connected.is_error())
        co_return std::string("Cannot reach the proxy: ") + connected.error();
    if (scheme == "http") {
        auto tunnel = co_await http_connect(stream, proxy, target);
        co_return tunnel;
    }
    // With socks5h the proxy looks the name up; with socks5 the lookup happens on this machine.
    bool by_name = scheme == "socks5h";
    auto tunnel = co_await socks_connect(stream, proxy, by_name, target);
    co_return tunnel;
}

} // namespace lk::websocket
