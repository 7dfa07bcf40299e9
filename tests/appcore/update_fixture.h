#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace lk::testing {

// Runs a program to its end; its exit status (127 when it cannot start).
int run_program(const std::vector<std::string>& argv);

// A minisign key pair made with the minisign program, and signing with it.
class MinisignKeys {
public:
    explicit MinisignKeys(const std::filesystem::path& dir);
    // Base64 of the public-key file, as the updater's setting holds it.
    std::string public_key_setting() const;
    // The signature file of the file with the trusted comment; legacy signs
    // without the pre-hash.
    std::string sign(const std::filesystem::path& file, const std::string& trusted_comment, bool legacy = false) const;

private:
    std::filesystem::path m_public;
    std::filesystem::path m_secret;
};

// The HTTPS test server (update_server.py) over a folder, with its own
// self-signed certificate, trusted through SSL_CERT_FILE.
class UpdateServer {
public:
    UpdateServer();
    ~UpdateServer();
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;

    const std::filesystem::path& root() const { return m_root; }
    std::string url(const std::string& path) const;
    // The request paths received so far, in order.
    std::vector<std::string> requests() const;

private:
    TempDir m_dir;
    std::filesystem::path m_root;
    std::filesystem::path m_log;
    int m_pid = -1;
    int m_port = 0;
};

void write_file(const std::filesystem::path& path, const std::string& bytes);
std::string read_file(const std::filesystem::path& path);

} // namespace lk::testing
