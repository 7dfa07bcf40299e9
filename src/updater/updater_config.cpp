/*
 * Builds the updater's settings from build-time values and the running process, and derives the
 * beta manifest's address from the stable one.
 */
#include "updater/updater_config.h"

#include <system_error>

#include "app/base/version.h"

#ifndef LARKSPIRE_UPDATE_MANIFEST_URL
#define LARKSPIRE_UPDATE_MANIFEST_URL ""
#endif
#ifndef LARKSPIRE_UPDATE_PUBLIC_KEY
#define LARKSPIRE_UPDATE_PUBLIC_KEY ""
#endif

namespace lk::updater {

UpdaterConfig default_updater_config(std::filesystem::path download_dir)
{
    UpdaterConfig config;
    config.stable_manifest_url = LARKSPIRE_UPDATE_MANIFEST_URL;
    config.public_key = LARKSPIRE_UPDATE_PUBLIC_KEY;
    config.download_dir = std::move(download_dir);
    std::error_code error;
    // With an error code a failed read gives an empty path instead of throwing.
    config.executable = std::filesystem::read_symlink("/proc/self/exe", error);
    config.current_version = app::app_version;
    return config;
}

std::string beta_manifest_url(const std::string& stable_url)
{
    constexpr std::string_view file = "latest.json";
    if (!stable_url.ends_with(file))
        return {};
    // "x/latest.json" becomes "x/beta/latest.json". An address with a query after the file name
    // does not match above and has no beta channel.
    return stable_url.substr(0, stable_url.size() - file.size()) + "beta/latest.json";
}

} // namespace lk::updater
