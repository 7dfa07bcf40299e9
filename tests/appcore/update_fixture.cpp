/*
 * Runs the outside programs the updater tests need: minisign for keys and signatures, openssl for
 * a certificate and python3 for the HTTPS server. run_program waits for its child to end, while
 * UpdateServer keeps its child running until the destructor. The server prints its port as its
 * first line on a pipe, and the constructor returns only once it has read it. Requests come back
 * through a log file that is read anew on each call.
 */
#include "update_fixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/base64.h"

extern char** environ;

namespace lk::testing {

// The pointers lead into the strings of argv, so argv must outlive the result and stay unchanged.
// The null entry at the end is where the spawned program's argument list stops.
static std::vector<char*> c_args(const std::vector<std::string>& argv)
{
    std::vector<char*> out;
    for (const auto& arg : argv)
        out.push_back(const_cast<char*>(arg.c_str()));
    out.push_back(nullptr);
    return out;
}

int run_program(const std::vector<std::string>& argv)
{
    auto args = c_args(argv);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A program that asks for input gets end of file instead of waiting for a person. Only
    // standard output is discarded; error output still appears with the tests' own.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns an error number and does not set a status, so there is no child to wait
    // for here.
    if (failed)
        return 127;
    int status = 0;
    waitpid(pid, &status, 0);
    // A program ended by a signal has no exit status; 128 keeps it apart from success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

void write_file(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A file that cannot be opened reads as an empty string; requests() relies on this before the log
// exists.
std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

MinisignKeys::MinisignKeys(const std::filesystem::path& dir) : m_public(dir / "key.pub"), m_secret(dir / "key.sec")
{
    // -W makes a key without a password, which is needed because run_program gives minisign no
    // input to read one from.
    if (run_program({"minisign", "-G", "-W", "-p", m_public.string(), "-s", m_secret.string()}) != 0)
        throw std::runtime_error("minisign cannot make a key pair");
}

std::string MinisignKeys::public_key_setting() const { return base64_encode(read_file(m_public)); }

std::string MinisignKeys::sign(const std::filesystem::path& file, const std::string& trusted_comment, bool legacy) const
{
    // The signature is written beside the file, so x.bin gets x.bin.minisig in the same folder,
    // replacing one from an earlier call.
    std::vector<std::string> argv = {"minisign", "-S", "-s", m_secret.string(), "-m", file.string(), "-x",
        file.string() + ".minisig", "-t", trusted_comment};
    if (legacy)
        argv.push_back("-l");
    if (run_program(argv) != 0)
        throw std::runtime_error("minisign cannot sign " + file.string());
    return read_file(file.string() + ".minisig");
}

UpdateServer::UpdateServer() : m_root(m_dir / "www"), m_log(m_dir / "requests.log")
{
    std::filesystem::create_directories(m_root);
    auto cert = (m_dir / "cert.pem").string();
    auto key = (m_dir / "key.pem").string();
    if (run_program({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
            "subjectAltName=IP:127.0.0.1"}) != 0)
        throw std::runtime_error("openssl cannot make the test certificate");
    ::setenv("SSL_CERT_FILE", cert.c_str(), 1);

    // Without the variable the script is looked up from the working directory, which must then be
    // the source root.
    const char* source = std::getenv("LARKSPIRE_SOURCE_DIR");
    std::string script = std::string(source ? source : ".") + "/tests/appcore/update_server.py";
    int out[2];
    if (pipe(out) != 0)
        throw std::runtime_error("no pipe");
    std::vector<std::string> argv = {"python3", script, m_root.string(), cert, key, m_log.string()};
    auto args = c_args(argv);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the write end of the pipe; the read end stays with the
    // parent.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    int failed = posix_spawnp(&pid, "python3", &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must be closed, or the read below would wait forever for
    // a child that died without printing.
    close(out[1]);
    if (failed) {
        close(out[0]);
        throw std::runtime_error("python3 cannot start");
    }
    m_pid = pid;
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(out[0]);
    // Text that is no number, or none at all, gives 0 and is refused below; "43127" gives port
    // 43127.
    m_port = std::atoi(line.c_str());
    if (m_port <= 0)
        throw std::runtime_error("the update server did not start");
}

UpdateServer::~UpdateServer()
{
    // A pid of -1 would make kill signal every process it may reach, hence the check.
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        // Waiting for the end also means the server no longer uses the folder when m_dir is
        // destroyed after this body.
        waitpid(m_pid, nullptr, 0);
    }
}

// The path must start with '/', as it directly follows the port.
std::string UpdateServer::url(const std::string& path) const
{
    return "https://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<std::string> UpdateServer::requests() const
{
    std::vector<std::string> lines;
    std::istringstream in(read_file(m_log));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace lk::testing
