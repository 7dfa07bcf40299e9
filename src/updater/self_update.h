#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "updater/minisign.h"
#include "updater/update_fetch.h"
#include "updater/updater_config.h"

namespace lk::updater {

// One release of a manifest for this platform.
struct UpdateRelease {
    std::string version;
    std::optional<std::string> notes;
    std::string url;
    std::string signature; // base64 of the minisign signature file
};

// The platform key of this build in a manifest's "platforms": "linux-x86_64"...
std::string platform_key();

// A manifest: {"version", "notes"?, "pub_date"?, "platforms": {key: {"url", "signature"}}}.
// None when its release is not newer than the running version.
UpdateResult<std::optional<UpdateRelease>> read_manifest(std::string_view text, std::string_view current_version);

// The update facility for one manifest address (HTTPS only).
class SelfUpdater {
public:
    static UpdateResult<SelfUpdater> make(const UpdaterConfig& config, std::string manifest_url);

    // The newer release of the manifest, or none.
    UpdateResult<std::optional<UpdateRelease>> check() const;

private:
    SelfUpdater(const UpdaterConfig& config, std::string url) : m_config(config), m_url(std::move(url)) { }
    const UpdaterConfig& m_config;
    std::string m_url;
};

// Downloads the release into the private folder and checks its signature; the
// file, or the failure (nothing is left behind then).
UpdateResult<std::filesystem::path> download_release(
    const UpdaterConfig& config, const UpdateRelease& release, const ChunkProgress& progress);
// Checks the downloaded file against the release's signature and the configured key.
UpdateResult<void> verify_release(
    const UpdaterConfig& config, const UpdateRelease& release, const std::filesystem::path& file);
// Replaces the executable with the downloaded file in one rename.
// NOTE: afterwards "/proc/self/exe" still names the replaced file; a restart
// must start the executable by its path (`UpdaterConfig::executable`).
UpdateResult<void> install_release(const UpdaterConfig& config, const std::filesystem::path& file);

} // namespace lk::updater
