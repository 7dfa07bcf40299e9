#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace lk::updater {

// The updater's settings. The build gives the stable manifest address and the
// public key (CMake cache values LARKSPIRE_UPDATE_MANIFEST_URL and
// LARKSPIRE_UPDATE_PUBLIC_KEY); start-up adds the folders.
struct UpdaterConfig {
    std::string stable_manifest_url;
    // Standard base64 of a minisign public-key file; empty: updates cannot be verified.
    std::string public_key;
    // A private folder (0700) that holds downloads until they are installed.
    std::filesystem::path download_dir;
    // The executable an installation replaces.
    std::filesystem::path executable;
    std::string current_version;
    // The largest download taken; a larger one is stopped as it arrives.
    std::uint64_t download_limit = 512ull * 1024 * 1024;
};

// The build's settings with the given download folder and the running executable.
UpdaterConfig default_updater_config(std::filesystem::path download_dir);

// "beta/latest.json" beside the stable manifest; none unless it ends with "latest.json".
std::string beta_manifest_url(const std::string& stable_url);

} // namespace lk::updater
