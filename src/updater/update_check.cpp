/*
 * Asks the stable manifest, and on request the beta one, for a newer release and picks one outcome
 * from the two. Each check first lets libcurl parse the address, then hands it to SelfUpdater. Two
 * helpers serve the download that follows: one thins out progress reports, the other drops blank
 * release notes.
 */
#include "updater/update_check.h"

#include <limits>
#include <memory>

#include <curl/curl.h>

#include "support/curl_owners.h"
#include "support/utf8.h"
#include "updater/semver.h"

namespace lk::updater {

CheckOutcome check_manifest(const UpdaterConfig& config, const std::string& url)
{
    CurlUrlPtr parsed(curl_url());
    if (!parsed)
        return UpdateError {"Bad update address: out of memory"};
    // The parsed address is used for nothing else; this step turns a malformed one into a message
    // with libcurl's reason.
    CURLUcode code = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0);
    if (code != CURLUE_OK)
        return UpdateError {std::string("Bad update address: ") + curl_url_strerror(code)};
    auto updater = SelfUpdater::make(config, url);
    if (updater.is_error())
        return updater.release_error();
    return updater.value().check();
}

CheckOutcome combine_channels(CheckOutcome stable, CheckOutcome beta)
{
    if (beta.is_error() || !beta.value())
        return stable;
    if (stable.is_error() || !stable.value())
        return beta;
    if (is_newer_version(beta.value()->version, stable.value()->version))
        return beta;
    return stable;
}

CheckOutcome check_for_update(const UpdaterConfig& config, bool beta)
{
    auto stable = check_manifest(config, config.stable_manifest_url);
    if (!beta)
        return stable;
    auto beta_url = beta_manifest_url(config.stable_manifest_url);
    if (beta_url.empty())
        return stable;
    return combine_channels(std::move(stable), check_manifest(config, beta_url));
}

std::optional<int> DownloadProgress::on_chunk(std::size_t length, std::optional<std::uint64_t> total)
{
    // Counted even while the total is unknown, so a percentage is right as soon as a total
    // arrives.
    m_received += length;
    if (!total || *total == 0)
        return std::nullopt;
    constexpr auto max = std::numeric_limits<std::uint64_t>::max();
    // Saturates where the multiplication by 100 would wrap around. The cap at 100 below covers a
    // body longer than announced.
    std::uint64_t scaled = m_received > max / 100 ? max : m_received * 100;
    auto percent = static_cast<std::uint8_t>(std::min<std::uint64_t>(scaled / *total, 100));
    // After a report of 1 the next comes at 6 or above. After 96 or more the threshold passes 100,
    // so nothing further is reported.
    int threshold = m_last ? std::min(*m_last + 5, 255) : 0;
    if (m_last && percent < threshold)
        return std::nullopt;
    m_last = percent;
    return percent;
}

std::optional<std::string> meaningful_notes(const std::optional<std::string>& notes)
{
    if (!notes || trim_unicode_space(*notes).empty())
        return std::nullopt;
    return notes;
}

} // namespace lk::updater
