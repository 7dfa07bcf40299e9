/*
 * Finds, downloads, checks and installs a new release of the program. SelfUpdater::check fetches
 * the manifest, and read_manifest turns it into an UpdateRelease, or into an empty optional when
 * it offers nothing newer. download_release stores the file under a fresh random name and hands
 * back its path only after verify_release accepts it. install_release then puts the file in the
 * executable's place; it does no signature check itself, so verification has to come first.
 */
#include "updater/self_update.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <curl/curl.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/base64.h"
#include "support/json.h"
#include "support/unique_fd.h"
#include "support/uuid.h"
#include "updater/semver.h"

namespace lk::updater {

static constexpr std::size_t manifest_limit = 1024 * 1024;

// Chosen at compile time from the target architecture; the result is the member read_manifest
// looks up under "platforms".
std::string platform_key()
{
#if defined(__x86_64__)
    return "linux-x86_64";
#elif defined(__aarch64__)
    return "linux-aarch64";
#elif defined(__i386__)
    return "linux-i686";
#else
    return "linux-unknown";
#endif
}

static UpdateError manifest_fault(std::string_view detail)
{
    return UpdateError {fmt::format("The update manifest is not valid: {}", detail)};
}

static UpdateResult<std::string> string_member(const Json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return manifest_fault(fmt::format("\"{}\" must be a string", key));
    return it->get<std::string>();
}

UpdateResult<std::optional<UpdateRelease>> read_manifest(std::string_view text, std::string_view current_version)
{
    auto parsed = parse_json(text);
    if (parsed.is_error())
        return manifest_fault(parsed.error().display());
    const Json& manifest = parsed.value();
    if (!manifest.is_object())
        return manifest_fault("it is not an object");
    UpdateRelease release;
    release.version = TRY(string_member(manifest, "version"));
    if (!parse_semver(release.version))
        return manifest_fault(fmt::format("the version \"{}\" is not a semantic version", release.version));
    if (auto notes = manifest.find("notes"); notes != manifest.end() && notes->is_string())
        release.notes = notes->get<std::string>();
    // This comes before the platform lookup, so a manifest that is not newer means no update, even
    // when it has no entry for this platform.
    if (!is_newer_version(release.version, current_version))
        return std::optional<UpdateRelease>();

    auto platforms = manifest.find("platforms");
    if (platforms == manifest.end() || !platforms->is_object())
        return manifest_fault("\"platforms\" must be an object");
    auto platform = platforms->find(platform_key());
    if (platform == platforms->end() || !platform->is_object())
        return UpdateError {fmt::format("The update manifest has no release for {}", platform_key())};
    release.url = TRY(string_member(*platform, "url"));
    release.signature = TRY(string_member(*platform, "signature"));
    return std::optional<UpdateRelease>(std::move(release));
}

UpdateResult<SelfUpdater> SelfUpdater::make(const UpdaterConfig& config, std::string manifest_url)
{
    if (!manifest_url.starts_with("https://"))
        return UpdateError {fmt::format("The update address must use https: {}", manifest_url)};
    if (config.public_key.empty())
        return UpdateError {"No update public key is configured"};
    return SelfUpdater(config, std::move(manifest_url));
}

UpdateResult<std::optional<UpdateRelease>> SelfUpdater::check() const
{
    auto text = TRY(fetch_text(m_url, manifest_limit));
    return read_manifest(text, m_config.current_version);
}

UpdateResult<void> verify_release(
    const UpdaterConfig& config, const UpdateRelease& release, const std::filesystem::path& file)
{
    // The manifest is unsigned: the version that counts is the one in the
    // signed trusted comment, and it must be the manifest's and newer than ours.
    if (!is_newer_version(release.version, config.current_version))
        return UpdateError {fmt::format(
            "The update {} is not newer than the running version {}", release.version, config.current_version)};
    auto key = TRY(read_public_key(config.public_key));
    // The manifest carries the whole signature file in base64, so this is the outer layer;
    // read_signature decodes the base64 lines inside it.
    auto signature = base64_decode(release.signature);
    if (!signature)
        return UpdateError {"The update signature is not valid base64"};
    auto trusted_comment = TRY(verify_minisign_file(key, file, *signature, config.download_limit));
    auto version = signed_version(trusted_comment);
    if (!version)
        return UpdateError {"The update's signature names no version"};
    // The texts must be equal, so the newer-version test above holds for the signed version too. A
    // file signed as 1.2.0 is refused under a manifest that names 1.3.0, which keeps an old
    // release from being offered under a higher number.
    if (*version != release.version)
        return UpdateError {
            fmt::format("The update's signature is for version {}, not for the version {} its manifest names", *version,
                release.version)};
    return {};
}

UpdateResult<std::filesystem::path> download_release(
    const UpdaterConfig& config, const UpdateRelease& release, const ChunkProgress& progress)
{
    std::error_code error;
    std::filesystem::create_directories(config.download_dir, error);
    if (error)
        return UpdateError {fmt::format("The update folder cannot be created: {}", error.message())};
    // The mode is replaced outright, to give access to the owner alone even on a folder that
    // already existed.
    std::filesystem::permissions(
        config.download_dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, error);
    auto file = config.download_dir / ("larkspire-" + new_uuid_v4_simple() + ".update");
    auto fetched = fetch_to_file(release.url, file, config.download_limit, progress);
    if (fetched.is_error()) {
        std::filesystem::remove(file, error);
        return fetched.release_error();
    }
    auto verified = verify_release(config, release, file);
    if (verified.is_error()) {
        std::filesystem::remove(file, error);
        return verified.release_error();
    }
    return file;
}

// Copies the rest of one file into another; false with errno on a failure.
static bool copy_all(int from, int to)
{
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0;
        std::size_t written = 0;
        // write may accept fewer bytes than asked, so the rest of the chunk is offered again until
        // all n are written.
        while (written < static_cast<std::size_t>(n)) {
            ssize_t w = ::write(to, buffer.data() + written, static_cast<std::size_t>(n) - written);
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                return false;
            written += static_cast<std::size_t>(w);
        }
    }
}

UpdateResult<void> install_release(const UpdaterConfig& config, const std::filesystem::path& file)
{
    if (config.executable.empty())
        return UpdateError {"The program's own file cannot be found"};
    auto fail = [](std::string_view what) {
        return UpdateError {fmt::format("The update cannot be installed: {}: {}", what, std::strerror(errno))};
    };
    UniqueFd source(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!source.valid())
        return fail("the downloaded update cannot be read");

    // Written beside the executable so that the rename stays on one file system.
    std::string temp = config.executable.string() + ".update-XXXXXX";
    // mkostemp overwrites the six X characters in place, so temp holds the real file name from
    // here on.
    UniqueFd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (!fd.valid())
        return fail("a new file cannot be made beside the program");
    auto discard = [&] {
        fd.reset();
        ::unlink(temp.c_str());
    };
    if (!copy_all(source.get(), fd.get())) {
        // The error is built before discard runs, because closing and unlinking may overwrite the
        // errno it reports.
        auto error = fail("writing the new program failed");
        discard();
        return error;
    }
    // mkostemp creates the file without execute rights, so they are added here. The fsync comes
    // before the rename so that the program's name does not point to data that has not reached the
    // disk.
    if (::fchmod(fd.get(), 0755) != 0 || ::fsync(fd.get()) != 0) {
        auto error = fail("the new program cannot be made executable");
        discard();
        return error;
    }
    // Closing before the rename lets a write error that only shows up at close stop the
    // installation.
    if (!fd.close()) {
        ::unlink(temp.c_str());
        return fail("writing the new program failed");
    }
    // rename swaps the name in one step: others see either the old program or the new one, and a
    // running copy keeps its old file.
    if (::rename(temp.c_str(), config.executable.c_str()) != 0) {
        auto error = fail("the program cannot be replaced");
        ::unlink(temp.c_str());
        return error;
    }
    UniqueFd dir(::open(config.executable.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Syncing the folder makes the rename itself durable. The new program is already in place, so
    // a failure here does not fail the installation.
    if (dir.valid())
        ::fsync(dir.get());
    std::error_code error;
    // The download has been copied and is no longer needed; an error in deleting it is ignored,
    // since the installation is done.
    std::filesystem::remove(file, error);
    return {};
}

} // namespace lk::updater
