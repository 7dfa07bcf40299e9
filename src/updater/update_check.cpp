#include "updater/update_check.h"

#include <limits>
#include <memory>

#include <curl/curl.h>

#include "updater/semver.h"

namespace lk::updater {

CheckOutcome check_manifest(const UpdaterConfig& config, const std::string& url)
{
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
    if (!parsed)
        return UpdateError {"Bad update address: out of memory"};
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
    m_received += length;
    if (!total || *total == 0)
        return std::nullopt;
    constexpr auto max = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t scaled = m_received > max / 100 ? max : m_received * 100;
    auto percent = static_cast<std::uint8_t>(std::min<std::uint64_t>(scaled / *total, 100));
    int threshold = m_last ? std::min(*m_last + 5, 255) : 0;
    if (m_last && percent < threshold)
        return std::nullopt;
    m_last = percent;
    return percent;
}

std::optional<std::string> meaningful_notes(const std::optional<std::string>& notes)
{
    if (!notes)
        return std::nullopt;
    // Unicode white space: ASCII, U+0085, U+00A0, U+1680, U+2000..U+200A,
    // U+2028, U+2029, U+202F, U+205F, U+3000.
    const std::string& text = *notes;
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == ' ' || (c >= 0x09 && c <= 0x0d)) {
            ++i;
            continue;
        }
        if (c == 0xc2 && i + 1 < text.size()) {
            auto d = static_cast<unsigned char>(text[i + 1]);
            if (d == 0x85 || d == 0xa0) {
                i += 2;
                continue;
            }
        }
        if (i + 2 < text.size()) {
            auto b1 = static_cast<unsigned char>(text[i + 1]);
            auto b2 = static_cast<unsigned char>(text[i + 2]);
            bool space = (c == 0xe1 && b1 == 0x9a && b2 == 0x80)
                || (c == 0xe2 && b1 == 0x80 && (b2 <= 0x8a || b2 == 0xa8 || b2 == 0xa9 || b2 == 0xaf))
                || (c == 0xe2 && b1 == 0x81 && b2 == 0x9f) || (c == 0xe3 && b1 == 0x80 && b2 == 0x80);
            if (space) {
                i += 3;
                continue;
            }
        }
        return text;
    }
    return std::nullopt;
}

} // namespace lk::updater
