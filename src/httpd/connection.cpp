/*
 * Serves HTTP requests on one socket as a loop of asynchronous steps: read the header, read the
 * body if its size is allowed, hand the request to the server's handler, write the answer and
 * start again. Each pending read, write or wait holds a shared pointer that keeps the connection
 * alive, while the handler's reply holds only a weak one. Calls from outside are passed to the
 * stream's executor, where the member state is used. While the handler works, the socket is
 * watched for a caller that leaves.
 */
#include "httpd/connection.h"

#include <sys/socket.h>

#include <cerrno>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include "httpd/server.h"

namespace lk::httpd {

namespace beast = boost::beast;
namespace http = boost::beast::http;

namespace {

Request request_of(const http::request<http::string_body>& message, bool body_complete)
{
    Request request;
    request.method = std::string(message.method_string());
    request.target = std::string(message.target());
    for (const auto& field : message)
        request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    // A body that was cut off or refused is left out whole, and body_complete tells the handler
    // so.
    if (body_complete)
        request.body = message.body();
    request.body_complete = body_complete;
    return request;
}

bool expects_continue(const http::request<http::string_body>& message)
{
    auto expect = message[http::field::expect];
    return beast::iequals(expect, "100-continue");
}

// Statuses for which HTTP allows no body; write_answer drops whatever body the handler gave with
// them.
bool answer_has_no_body(unsigned status) { return (status >= 100 && status < 200) || status == 204 || status == 304; }

} // namespace

Connection::Connection(boost::asio::ip::tcp::socket socket, std::shared_ptr<Server> server,
    PermitPool::PermitPtr permit, bool keep_alive_allowed)
    : m_stream(std::move(socket)), m_server(std::move(server)), m_permit(std::move(permit)),
      m_keep_alive_allowed(keep_alive_allowed)
{
}

void Connection::run()
{
    boost::asio::dispatch(m_stream.get_executor(), [self = shared_from_this()] { self->read_header(); });
}

void Connection::close()
{
    // Posted, so the caller returns before the socket is shut. m_closed is set first, so steps
    // that run later see it and start nothing new.
    boost::asio::post(m_stream.get_executor(), [self = shared_from_this()] {
        self->m_closed = true;
        // The move empties m_hangup, so a late write_answer or on_caller_readable no longer finds
        // this hangup.
        if (auto hangup = std::move(self->m_hangup))
            hangup->raise();
        beast::error_code ignored;
        self->m_stream.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
        self->m_stream.socket().close(ignored);
    });
}

void Connection::read_header()
{
    if (m_closed)
        return finish();
    // A Beast parser takes one message only, so each request gets a new one. m_buffer is kept,
    // since it may already hold the start of the next pipelined request.
    m_parser.emplace();
    // With its default limit the parser would itself fail on a large Content-Length; on_header is
    // to decide that.
    m_parser->body_limit(boost::none);
    // The deadline covers the idle wait for the next request as well as its header.
    m_stream.expires_after(m_server->options().header_timeout);
    http::async_read_header(m_stream, m_buffer, *m_parser,
        [self = shared_from_this()](beast::error_code error, std::size_t) { self->on_header(error); });
}

void Connection::on_header(boost::system::error_code error)
{
    if (error || m_closed)
        return finish();
    m_stream.expires_never();
    const auto& message = m_parser->get();
    m_head = message.method() == http::verb::head;
    m_keep_alive = m_keep_alive_allowed && message.keep_alive();
    auto limit = m_server->options().body_limit();
    auto declared = m_parser->content_length();
    // The handler still gets such a request, marked incomplete, and can answer it.
    if (declared && *declared > limit) {
        // The body is never read, so the connection cannot carry another request.
        m_keep_alive = false;
        return hand_over(false);
    }
    // A chunked body declares no length, so the parser must count while it reads.
    m_parser->body_limit(limit);
    if (m_parser->is_done())
        return hand_over(true);
    if (!expects_continue(message))
        return read_body();
    // The caller may be holding its body back until this arrives. The lambda shares the message
    // because the write only refers to it.
    auto interim = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
    http::async_write(
        m_stream, *interim, [self = shared_from_this(), interim](beast::error_code write_error, std::size_t) {
            if (write_error)
                return self->finish();
            self->read_body();
        });
}

void Connection::read_body()
{
    http::async_read(m_stream, m_buffer, *m_parser,
        [self = shared_from_this()](beast::error_code error, std::size_t) { self->on_body(error); });
}

void Connection::on_body(boost::system::error_code error)
{
    if (m_closed)
        return finish();
    // After a failed read the place of the next request in the stream is unknown, so the
    // connection ends with this answer.
    if (error)
        m_keep_alive = false;
    hand_over(!error);
}

void Connection::hand_over(bool body_complete)
{
    auto request = request_of(m_parser->get(), body_complete);
    // Taken before the request is moved into the handler.
    m_hangup = request.hangup;
    auto executor = m_stream.get_executor();
    // Weak, so a handler that answers late or not at all does not keep the connection alive. The
    // executor is copied to let the reply be posted without touching the connection.
    std::weak_ptr<Connection> weak = shared_from_this();
    m_server->handler()(std::move(request), [executor, weak](Answer answer) {
        boost::asio::post(executor, [weak, answer = std::move(answer)]() mutable {
            if (auto self = weak.lock())
                self->write_answer(std::move(answer));
        });
    });
    // An answer given at once is written before this runs: only a caller left waiting is watched.
    boost::asio::post(executor, [self = shared_from_this()] {
        if (self->m_hangup)
            self->watch_caller();
    });
}

// While the handler works nothing is read, so the end of the stream is looked
// for with a peek: data is the next pipelined request, no data is a caller
// that has closed its end.
void Connection::watch_caller()
{
    // The wait carries its own hangup to show which request it was started for.
    m_stream.socket().async_wait(
        boost::asio::socket_base::wait_read, [self = shared_from_this(), hangup = m_hangup](beast::error_code error) {
            self->on_caller_readable(error, hangup);
        });
}

void Connection::on_caller_readable(boost::system::error_code error, const std::shared_ptr<Hangup>& hangup)
{
    // A wait can end after its request was answered; m_hangup is then empty or belongs to a later
    // request, and the event is ignored.
    if (hangup != m_hangup || m_closed || error == boost::asio::error::operation_aborted)
        return;
    if (!error) {
        char next = 0;
        auto peeked = ::recv(m_stream.socket().native_handle(), &next, 1, MSG_PEEK | MSG_DONTWAIT);
        // Watching ends here: unread bytes keep the socket readable, so a new wait would fire
        // again at once.
        if (peeked > 0)
            return;
        // Nothing to read after all, so the wait is started again.
        if (peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return watch_caller();
    }
    // Reached when the caller has closed its end, or when the wait or the peek failed.
    m_hangup.reset();
    hangup->raise();
    finish();
}

void Connection::write_answer(Answer answer)
{
    // Cleared before the write, so a wait still pending for this request no longer matches.
    if (m_hangup) {
        m_hangup->retire();
        m_hangup.reset();
    }
    if (m_closed)
        return finish();
    auto response = std::make_shared<http::response<http::string_body>>();
    response->version(11);
    response->result(answer.status);
    for (auto& [name, value] : answer.headers)
        response->insert(name, value);
    response->keep_alive(m_keep_alive);
    if (answer_has_no_body(answer.status)) {
        response->body().clear();
    } else if (m_head) {
        // States the length the body would have had, while the body itself stays unsent.
        response->content_length(answer.body.size());
    } else {
        response->body() = std::move(answer.body);
        response->prepare_payload();
    }
    // The write only refers to the serializer, and that to the response, so the lambda holds both
    // until it ends.
    auto serializer = std::make_shared<http::response_serializer<http::string_body>>(*response);
    http::async_write(
        m_stream, *serializer, [self = shared_from_this(), response, serializer](beast::error_code error, std::size_t) {
            if (error || !self->m_keep_alive)
                return self->close(), self->finish();
            self->read_header();
        });
}

void Connection::finish()
{
    // An empty m_server marks a finished connection, which makes a second call harmless.
    if (!m_server)
        return;
    beast::error_code ignored;
    m_stream.socket().close(ignored);
    // The local pointer keeps the server alive through forget. The permit is given back last, once
    // the socket is closed.
    auto server = std::move(m_server);
    server->forget(this);
    m_permit.reset();
}

} // namespace lk::httpd
