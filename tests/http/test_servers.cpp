/*
 * Provides the local peers the HTTP tests talk to: a threaded TCP or TLS server, handlers for HTTP
 * routing and SOCKS5 relaying, a request recorder, generated certificates and child processes.
 * `TestServer` accepts on one thread and gives each connection a worker, which wraps the socket in
 * a `PeerConnection` and runs the handler; returning from the handler closes the connection. HTTP
 * handlers loop over `read_request` and answer with `http_response`. Handlers run concurrently, so
 * state they share needs a lock or an atomic. Shutdown depends on a fixed order: stop accepting,
 * wake the workers, join them, then free the TLS context.
 */
#include "http/test_servers.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include "testing/temp_dir.h"

// Handed to `posix_spawnp` so that child processes inherit this process's environment.
extern char** environ;

namespace lk::testing {

namespace {

// The cast to unsigned char matters: `tolower` is undefined for negative values, which bytes above
// 127 can be in a plain char.
std::string lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Returns a listening socket, which the caller must close, and stores its port in `port`.
int listen_on_loopback(std::uint16_t& port, Loopback loopback)
{
    bool v6 = loopback == Loopback::V6;
    int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // Both address forms are prepared and one is used. The port stays 0, which asks the kernel to
    // choose a free one.
    sockaddr_in address {};
    sockaddr_in6 address6 {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address6.sin6_family = AF_INET6;
    address6.sin6_addr = in6addr_loopback;
    auto* any = v6 ? reinterpret_cast<sockaddr*>(&address6) : reinterpret_cast<sockaddr*>(&address);
    socklen_t length = v6 ? sizeof address6 : sizeof address;
    // A deep backlog: benchmarks open a thousand connections at once.
    if (::bind(fd, any, length) != 0 || ::listen(fd, 4096) != 0)
        throw std::runtime_error("cannot listen on the loopback address");
    ::getsockname(fd, any, &length);
    // `getsockname` has just overwritten the address with the real one, so the chosen port can be
    // read from it, in network byte order.
    port = ntohs(v6 ? address6.sin6_port : address.sin_port);
    return fd;
}

// Runs a shell command and throws on a non-zero status, so a failed setup step stops at its cause.
void run(const std::string& command)
{
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("command failed: " + command);
}

} // namespace

// Owns both the socket and the TLS session. The TLS goodbye has to go out while the socket is
// still open, and `SSL_free` leaves a descriptor set with `SSL_set_fd` open, so it is closed
// separately.
PeerConnection::~PeerConnection()
{
    if (m_ssl) {
        SSL_shutdown(m_ssl);
        SSL_free(m_ssl);
    }
    ::shutdown(m_fd, SHUT_RDWR);
    ::close(m_fd);
}

std::size_t PeerConnection::read_some(char* buffer, std::size_t size)
{
    if (m_ssl) {
        int n = SSL_read(m_ssl, buffer, static_cast<int>(size));
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    while (true) {
        ssize_t n = ::recv(m_fd, buffer, size, 0);
        // A signal can interrupt the wait without anything being wrong with the connection, so the
        // read is repeated.
        if (n < 0 && errno == EINTR)
            continue;
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    }
}

// Loops because a single send may take just part of the data. False means the peer can no longer
// be reached; empty input succeeds without sending.
bool PeerConnection::write(std::string_view bytes)
{
    while (!bytes.empty()) {
        long n;
        if (m_ssl)
            n = SSL_write(m_ssl, bytes.data(), static_cast<int>(bytes.size()));
        else
            n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A missing header and one with an empty value look the same to the caller.
std::string PeerRequest::header(std::string_view name) const
{
    for (const auto& [key, value] : headers) {
        if (lower(key) == lower(name))
            return value;
    }
    return {};
}

// Keeps the values in the order they arrived, for headers that are sent more than once.
std::vector<std::string> PeerRequest::all(std::string_view name) const
{
    std::vector<std::string> out;
    for (const auto& [key, value] : headers) {
        if (lower(key) == lower(name))
            out.push_back(value);
    }
    return out;
}

// Blocks until the head and the announced body are in. Bytes received beyond the body are dropped,
// so a client has to wait for the answer before it sends its next request. If the peer closes in
// the middle of the body, the request is returned with the part that came.
std::optional<PeerRequest> read_request(PeerConnection& connection)
{
    std::string data;
    char buffer[8192];
    std::size_t end;
    // Searches everything received so far, so an end marker split over two reads is still found.
    while ((end = data.find("\r\n\r\n")) == std::string::npos) {
        std::size_t n = connection.read_some(buffer, sizeof buffer);
        if (n == 0)
            return std::nullopt;
        data.append(buffer, n);
    }
    PeerRequest request;
    std::string head = data.substr(0, end);
    std::string rest = data.substr(end + 4);
    std::size_t line_end = head.find("\r\n");
    std::string first = head.substr(0, line_end);
    // For "GET /events HTTP/1.1" the spaces are at 3 and 11: the target is the 7 characters from
    // 4, the version starts at 12.
    auto s1 = first.find(' ');
    auto s2 = first.find(' ', s1 + 1);
    request.method = first.substr(0, s1);
    request.target = first.substr(s1 + 1, s2 - s1 - 1);
    request.version = first.substr(s2 + 1);
    // Without a line break the head is just the request line; starting at its end skips the header
    // loop.
    std::size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
    while (pos < head.size()) {
        auto next = head.find("\r\n", pos);
        std::string line = head.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
        auto colon = line.find(':');
        if (colon != std::string::npos) {
            std::string value = line.substr(colon + 1);
            // Strips leading spaces alone; the rest of the value stays as sent.
            while (!value.empty() && value.front() == ' ')
                value.erase(0, 1);
            request.headers.emplace_back(line.substr(0, colon), value);
        }
        if (next == std::string::npos)
            break;
        pos = next + 2;
    }
    // Without a Content-Length the body is taken as empty.
    std::size_t length = 0;
    if (auto text = request.header("content-length"); !text.empty())
        length = std::stoul(text);
    // `rest` may already hold part of the body that came along with the head. With a length of 5
    // and "he" received, reading goes on for the other three bytes.
    while (rest.size() < length) {
        std::size_t n = connection.read_some(buffer, sizeof buffer);
        if (n == 0)
            break;
        rest.append(buffer, n);
    }
    request.body = rest.substr(0, length);
    return request;
}

// Builds the whole response as one string. An empty reason also drops the space before it, giving
// "HTTP/1.1 200".
std::string http_response(int status, const std::string& reason,
    const std::vector<std::pair<std::string, std::string>>& headers, const std::string& body)
{
    std::string out = "HTTP/1.1 " + std::to_string(status) + (reason.empty() ? "" : " " + reason) + "\r\n";
    bool has_length = false;
    for (const auto& [key, value] : headers) {
        out += key + ": " + value + "\r\n";
        // Either header means the caller has framed the body itself; adding a Content-Length would
        // then contradict it.
        has_length = has_length || lower(key) == "content-length" || lower(key) == "transfer-encoding";
    }
    if (!has_length)
        out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    out += "\r\n";
    out += body;
    return out;
}

// Throws when the certificate cannot be loaded or no port can be opened. Once it returns, `url` is
// valid and clients may connect.
TestServer::TestServer(Handler handler, std::optional<TlsFiles> tls, Loopback loopback)
    : m_handler(std::move(handler)), m_loopback(loopback)
{
    if (tls) {
        // TLS writes go through write(2), which has no MSG_NOSIGNAL: a client that
        // hangs up (a refused certificate) must not end the test process.
        std::signal(SIGPIPE, SIG_IGN);
        m_tls = SSL_CTX_new(TLS_server_method());
        if (SSL_CTX_use_certificate_chain_file(m_tls, tls->cert.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(m_tls, tls->key.c_str(), SSL_FILETYPE_PEM) != 1)
            throw std::runtime_error("cannot load the test server certificate");
        if (tls->client_ca) {
            SSL_CTX_load_verify_locations(m_tls, tls->client_ca->c_str(), nullptr);
            // The second flag is what makes the certificate mandatory; with the first alone, a
            // client that sends none would be let in.
            SSL_CTX_set_verify(m_tls, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
        }
    }
    // Listening starts before the accept thread does, so early connections wait in the backlog and
    // the port is known at once.
    m_listener = listen_on_loopback(m_port, loopback);
    m_acceptor = std::thread([this] { accept_loop(); });
}

TestServer::~TestServer()
{
    // Set before the shutdown that wakes `accept4`, so the loop sees the flag and leaves instead
    // of trying again.
    m_stopping = true;
    ::shutdown(m_listener, SHUT_RDWR);
    // After this join no worker can be added, so the lists below are complete.
    m_acceptor.join();
    ::close(m_listener);
    {
        std::lock_guard lock(m_mutex);
        // Ends reads that are blocked on a client; without it, a handler waiting for the next
        // request would keep the join below from returning.
        for (int fd : m_open_fds)
            ::shutdown(fd, SHUT_RDWR);
    }
    for (auto& worker : m_workers)
        worker.join();
    // Comes after the joins because a worker still creates its session from this context.
    if (m_tls)
        SSL_CTX_free(m_tls);
}

std::string TestServer::url(std::string_view path) const
{
    // An IPv6 address needs brackets in a URL, to keep its colons apart from the one before the
    // port.
    std::string host = m_loopback == Loopback::V6 ? "[::1]" : "127.0.0.1";
    return std::string(m_tls ? "https" : "http") + "://" + host + ":" + std::to_string(m_port) + std::string(path);
}

void TestServer::accept_loop()
{
    while (!m_stopping) {
        int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (m_stopping)
                return;
            continue;
        }
        // Counted before the TLS handshake, so connections that fail it are included.
        ++m_connections;
        std::lock_guard lock(m_mutex);
        m_open_fds.push_back(fd);
        // The descriptor is captured by value, as the local changes on the next pass. The
        // handshake happens on the worker, so a slow client does not hold up the others.
        m_workers.emplace_back([this, fd] {
            SSL* ssl = nullptr;
            if (m_tls) {
                ssl = SSL_new(m_tls);
                SSL_set_fd(ssl, fd);
                // A client that refuses the certificate ends here and the handler does not run. No
                // `PeerConnection` owns the socket yet, so it has to be closed by hand.
                if (SSL_accept(ssl) != 1) {
                    ERR_clear_error();
                    SSL_free(ssl);
                    ::shutdown(fd, SHUT_RDWR);
                    ::close(fd);
                    return;
                }
            }
            // Takes over the socket and the session; both are released when the handler returns.
            PeerConnection connection(fd, ssl);
            m_handler(connection);
        });
    }
}

// The returned handler owns the routes and serves one connection until the peer closes it or asks
// for that. The same route objects serve all connections at once.
TestServer::Handler http_router(std::map<std::string, Route> routes)
{
    return [routes = std::move(routes)](PeerConnection& connection) {
        while (auto request = read_request(connection)) {
            const Route* best = nullptr;
            std::size_t best_length = 0;
            for (const auto& [prefix, route] : routes) {
                // The longest match wins: with routes "/" and "/file", a request for "/file"
                // matches both and goes to the second. The target includes any query, which a
                // prefix does not mind.
                if (request->target.starts_with(prefix) && prefix.size() >= best_length) {
                    best = &route;
                    best_length = prefix.size();
                }
            }
            if (!best) {
                // An unknown path does not end the connection; the client can go on with its next
                // request.
                connection.write(http_response(404, "Not Found", {}, "no route"));
                continue;
            }
            (*best)(*request, connection);
            if (lower(request->header("connection")) == "close")
                return;
        }
    };
}

// The certificates are made on the first call and shared by the whole process, as starting openssl
// for each test would be slow. The static folder keeps the files until the process exits. If a
// command throws, the next call tries again.
const TestCa& TestCa::shared()
{
    static TempDir dir;
    static TestCa ca = [] {
        TestCa out;
        out.dir = dir.path();
        auto p = [&](const char* name) { return (dir.path() / name).string(); };
        out.ca_cert = p("ca.pem");
        out.server_cert = p("server.pem");
        out.server_key = p("server.key");
        out.client_cert = p("client.pem");
        out.client_key = p("client.key");
        out.client_p12 = p("client.p12");
        std::string quiet = " >/dev/null 2>&1";
        // The CA comes first because both certificates below are signed with its key. `-nodes`
        // leaves the key unencrypted, so no command stops to ask for a passphrase.
        run("openssl req -x509 -newkey rsa:2048 -nodes -days 3 -subj /CN=Larkspire-Test-CA -keyout " + p("ca.key") +
            " -out " + p("ca.pem") + quiet);
        std::string ext = p("server.ext");
        // Clients check the address against these alternative names, so the IP must be listed as
        // well as the host name. The doubled backslashes leave the line breaks to the shell's
        // printf.
        run("printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\\nextendedKeyUsage=serverAuth\\n' > " + ext);
        run("openssl req -newkey rsa:2048 -nodes -subj /CN=localhost -keyout " + p("server.key") + " -out " +
            p("server.csr") + quiet);
        run("openssl x509 -req -in " + p("server.csr") + " -CA " + p("ca.pem") + " -CAkey " + p("ca.key") +
            " -CAcreateserial -days 3 -extfile " + ext + " -out " + p("server.pem") + quiet);
        run("openssl req -newkey rsa:2048 -nodes -subj /CN=client -keyout " + p("client.key") + " -out " +
            p("client.csr") + quiet);
        run("openssl x509 -req -in " + p("client.csr") + " -CA " + p("ca.pem") + " -CAkey " + p("ca.key") +
            " -CAcreateserial -days 3 -out " + p("client.pem") + quiet);
        // Bundles the client key and certificate from the two steps before, so it has to come
        // last.
        run("openssl pkcs12 -export -passout pass:secret -inkey " + p("client.key") + " -in " + p("client.pem") +
            " -out " + p("client.p12") + quiet);
        return out;
    }();
    return ca;
}

// `argv` is taken by value because the spawn call gets pointers into its strings. It needs at
// least the program name, which is looked up in PATH.
ChildProcess::ChildProcess(std::vector<std::string> argv)
{
    std::vector<char*> args;
    for (auto& arg : argv)
        args.push_back(arg.data());
    // The spawn call finds the end of the arguments by this null pointer.
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 1 and 2 are the child's output and error streams; both are discarded to keep the
    // test log readable.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // When the spawn fails, `m_pid` stays -1 and `running` answers false.
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0)
        m_pid = pid;
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess()
{
    // The check is vital: `kill` with -1 would signal every process the user may signal. Waiting
    // afterwards leaves no zombie behind.
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
}

// Opens a listener to have the kernel pick a port, then closes it. Nothing reserves the port
// afterwards, so use it soon.
std::uint16_t free_port()
{
    std::uint16_t port = 0;
    int fd = listen_on_loopback(port, Loopback::V4);
    ::close(fd);
    return port;
}

// Probes with real connections, which the listener sees too: a `TestServer` would count them. A
// timeout of 0 returns false without a try.
bool wait_for_port(std::uint16_t port, int timeout_ms)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
        // A fresh socket for each try, since the state of one whose connect failed is unspecified.
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (ok)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Takes the client through the greeting and the connect request, then copies bytes both ways.
// `tunnels` may be null; otherwise it must outlive the server.
TestServer::Handler socks5_handler(std::atomic<int>* tunnels)
{
    return [tunnels](PeerConnection& client) {
        // A read may return fewer bytes than asked for, while the protocol's fields have fixed
        // sizes; this collects the exact number or reports that the peer has gone.
        auto read_exact = [&](char* out, std::size_t size) {
            std::size_t got = 0;
            while (got < size) {
                std::size_t n = client.read_some(out + got, size - got);
                if (n == 0)
                    return false;
                got += n;
            }
            return true;
        };
        char head[2];
        if (!read_exact(head, 2) || head[0] != 5)
            return;
        // The count byte is read as unsigned so that values above 127 stay positive. The offered
        // methods are consumed but not looked at.
        std::string methods(static_cast<unsigned char>(head[1]), '\0');
        if (!read_exact(methods.data(), methods.size()))
            return;
        // The length is given because the reply contains a zero byte, where a plain C string would
        // end. Method 0 means no authentication.
        client.write(std::string("\x05\x00", 2));
        char request[4];
        // The second byte is the command, and 1 is CONNECT; other commands close the connection
        // without a reply.
        if (!read_exact(request, 4) || request[1] != 1)
            return;
        std::string host;
        if (request[3] == 1) {
            unsigned char ip[4];
            if (!read_exact(reinterpret_cast<char*>(ip), 4))
                return;
            host = std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." + std::to_string(ip[2]) + "." +
                std::to_string(ip[3]);
        } else if (request[3] == 3) {
            // A name comes as one length byte followed by that many characters, without a
            // terminator.
            char length;
            if (!read_exact(&length, 1))
                return;
            host.resize(static_cast<unsigned char>(length));
            if (!read_exact(host.data(), host.size()))
                return;
        } else {
            return;
        }
        unsigned char port_bytes[2];
        if (!read_exact(reinterpret_cast<char*>(port_bytes), 2))
            return;
        // The port arrives high byte first: 31 and 144 give 31 * 256 + 144 = 8080.
        int port = port_bytes[0] * 256 + port_bytes[1];
        addrinfo hints {};
        // Limits the lookup to IPv4, to match the upstream socket created below; "localhost" must
        // not resolve to ::1 here.
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
            return;
        int upstream = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bool connected = ::connect(upstream, found->ai_addr, found->ai_addrlen) == 0;
        freeaddrinfo(found);
        if (!connected) {
            // Code 5 tells the client that the connection was refused. The zeros fill the address
            // and port fields, which the reply must contain.
            client.write(std::string("\x05\x05\x00\x01\x00\x00\x00\x00\x00\x00", 10));
            ::close(upstream);
            return;
        }
        // Counted before the success reply goes out, so a client that sees its tunnel open also
        // finds it counted.
        if (tunnels)
            ++*tunnels;
        client.write(std::string("\x05\x00\x00\x01\x7f\x00\x00\x01\x00\x00", 10));
        pollfd fds[2] = {{client.fd(), POLLIN, 0}, {upstream, POLLIN, 0}};
        char buffer[16384];
        // Ten seconds without traffic in either direction end the tunnel, as does the end of
        // either side.
        while (::poll(fds, 2, 10000) > 0) {
            // Tests for any event, not just readable data: on a hang-up or an error the read
            // returns 0 and the loop ends.
            if (fds[0].revents) {
                std::size_t n = client.read_some(buffer, sizeof buffer);
                if (n == 0 || ::send(upstream, buffer, n, MSG_NOSIGNAL) <= 0)
                    break;
            }
            if (fds[1].revents) {
                ssize_t n = ::recv(upstream, buffer, sizeof buffer, 0);
                if (n <= 0 || !client.write(std::string_view(buffer, static_cast<std::size_t>(n))))
                    break;
            }
        }
        ::close(upstream);
    };
}

// The handler uses the mutex and the list from the server's threads. `m_server` is the last member
// for that reason: it is built after them and, on destruction, joins its threads before they go.
RecordingServer::RecordingServer()
    : m_server([this](PeerConnection& connection) {
          while (auto request = read_request(connection)) {
              {
                  // Recorded before the answer is sent, so a client that has its response will
                  // find the request in `take`. The lock is released before the write, which may
                  // block.
                  std::lock_guard lock(m_mutex);
                  m_requests.push_back(*request);
              }
              connection.write(http_response(200, "OK", {{"Content-Type", "text/plain"}}, "ok"));
          }
      })
{
}

std::vector<PeerRequest> RecordingServer::take()
{
    std::lock_guard lock(m_mutex);
    // Returns the list and leaves an empty one under the same lock, so a request arriving
    // meanwhile is neither lost nor returned twice.
    return std::exchange(m_requests, {});
}

} // namespace lk::testing
