#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "updater/minisign.h"

namespace lk::updater {

// Called per received chunk: its length and the response's total length when known.
using ChunkProgress = std::function<void(std::size_t length, std::optional<std::uint64_t> total)>;

// GETs over HTTPS only (redirects too), with the system CA store
// (SSL_CERT_FILE and SSL_CERT_DIR first). A status outside 200..299 fails.
UpdateResult<std::string> fetch_text(const std::string& url, std::size_t limit);
// Streams the body into the file (created 0600, replaced when present); a body
// announced or found larger than `limit` bytes stops the transfer.
UpdateResult<void> fetch_to_file(
    const std::string& url, const std::filesystem::path& file, std::uint64_t limit, const ChunkProgress& progress);

} // namespace lk::updater
