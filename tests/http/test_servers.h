#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

namespace lk::testing {

// One accepted connection, plain or TLS.
class PeerConnection {
public:
    PeerConnection(int fd, SSL* ssl) : m_fd(fd), m_ssl(ssl) { }
    ~PeerConnection();
    PeerConnection(const PeerConnection&) = delete;
    PeerConnection& operator=(const PeerConnection&) = delete;

    // Bytes read, 0 at the end or on error.
    std::size_t read_some(char* buffer, std::size_t size);
    bool write(std::string_view bytes);
    int fd() const { return m_fd; }

private:
    int m_fd;
    SSL* m_ssl;
};

struct PeerRequest {
    std::string method;
    std::string target;
    std::string version;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The first header of that name (any case), or empty.
    std::string header(std::string_view name) const;
    std::vector<std::string> all(std::string_view name) const;
};

// Reads one request with a Content-Length body; none when the peer closed.
std::optional<PeerRequest> read_request(PeerConnection& connection);
std::string http_response(int status, const std::string& reason,
    const std::vector<std::pair<std::string, std::string>>& headers, const std::string& body);

struct TlsFiles {
    std::filesystem::path cert;
    std::filesystem::path key;
    // When set, the server demands a client certificate signed by this CA.
    std::optional<std::filesystem::path> client_ca;
};

enum class Loopback { V4, V6 };

// A TCP server on 127.0.0.1 or ::1 (an ephemeral port) running the handler for every
// connection on a thread of its own; stopped and joined on destruction.
class TestServer {
public:
    using Handler = std::function<void(PeerConnection&)>;
    explicit TestServer(Handler handler, std::optional<TlsFiles> tls = std::nullopt, Loopback loopback = Loopback::V4);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    std::uint16_t port() const { return m_port; }
    std::string url(std::string_view path = "/") const;
    std::size_t connections() const { return m_connections.load(); }

private:
    void accept_loop();

    Handler m_handler;
    Loopback m_loopback;
    SSL_CTX* m_tls = nullptr;
    int m_listener = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stopping {false};
    std::atomic<std::size_t> m_connections {0};
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<std::thread> m_workers;
    std::vector<int> m_open_fds;
};

// An HTTP/1.1 server that answers every request with 200 "ok" and keeps what it
// received, in order.
class RecordingServer {
public:
    RecordingServer();

    std::uint16_t port() const { return m_server.port(); }
    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port()); }
    // The requests received since the last call.
    std::vector<PeerRequest> take();

private:
    std::mutex m_mutex;
    std::vector<PeerRequest> m_requests;
    TestServer m_server;
};

// Routes requests of an HTTP/1.1 server by path prefix (longest first); keep-alive.
using Route = std::function<void(const PeerRequest&, PeerConnection&)>;
TestServer::Handler http_router(std::map<std::string, Route> routes);

// A test CA with a server certificate for 127.0.0.1 and localhost and a client
// certificate (PEM and PKCS#12 with the passphrase "secret"), made with openssl.
struct TestCa {
    std::filesystem::path dir;
    std::filesystem::path ca_cert;
    std::filesystem::path server_cert;
    std::filesystem::path server_key;
    std::filesystem::path client_cert;
    std::filesystem::path client_key;
    std::filesystem::path client_p12;
    static const TestCa& shared();
};

// A child process (nghttpd, tinyproxy) killed and reaped on destruction.
class ChildProcess {
public:
    explicit ChildProcess(std::vector<std::string> argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    bool running() const { return m_pid > 0; }

private:
    int m_pid = -1;
};

std::uint16_t free_port();
// Waits until something listens on the port of 127.0.0.1.
bool wait_for_port(std::uint16_t port, int timeout_ms);

// A SOCKS5 proxy without authentication, relaying CONNECT by name or IPv4.
TestServer::Handler socks5_handler(std::atomic<int>* tunnels);

} // namespace lk::testing
