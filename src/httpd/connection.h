#pragma once

#include <memory>
#include <optional>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include "httpd/exchange.h"
#include "httpd/permits.h"

namespace lk::httpd {

class Server;

// One accepted socket: reads requests one after another, hands each to the
// server's handler and writes its answer before reading the next.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(boost::asio::ip::tcp::socket socket, std::shared_ptr<Server> server, PermitPool::PermitPtr permit,
        bool keep_alive_allowed);

    void run();
    // Closes the socket at once; an answer still being made is dropped.
    void close();

private:
    using Parser = boost::beast::http::request_parser<boost::beast::http::string_body>;

    void read_header();
    void on_header(boost::system::error_code error);
    void read_body();
    void on_body(boost::system::error_code error);
    void hand_over(bool body_complete);
    void watch_caller();
    void on_caller_readable(boost::system::error_code error, const std::shared_ptr<Hangup>& hangup);
    void write_answer(Answer answer);
    void finish();

    boost::beast::tcp_stream m_stream;
    boost::beast::flat_buffer m_buffer;
    std::optional<Parser> m_parser;
    std::shared_ptr<Server> m_server;
    PermitPool::PermitPtr m_permit;
    // The hangup of the request being answered; none between requests.
    std::shared_ptr<Hangup> m_hangup;
    bool m_keep_alive_allowed;
    bool m_keep_alive = false;
    bool m_head = false;
    bool m_closed = false;
};

} // namespace lk::httpd
