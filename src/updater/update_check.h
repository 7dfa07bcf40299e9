#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "updater/self_update.h"

namespace lk::updater {

// One manifest's answer: a failure, nothing newer, or a release.
using CheckOutcome = UpdateResult<std::optional<UpdateRelease>>;

// One check against the manifest at the address.
CheckOutcome check_manifest(const UpdaterConfig& config, const std::string& url);

// The stable outcome with the beta one: a beta release wins only when the
// stable check found nothing or an older release; a failed beta check is
// ignored whenever the stable one succeeded.
CheckOutcome combine_channels(CheckOutcome stable, CheckOutcome beta);

// The stable manifest, and with `beta` the beta manifest after it.
CheckOutcome check_for_update(const UpdaterConfig& config, bool beta);

// Which percentages of a download are reported: the first value reached, then
// each one at least 5 above the last report. Nothing with an unknown or zero total.
class DownloadProgress {
public:
    // The percentage to report after this chunk, if any.
    std::optional<int> on_chunk(std::size_t length, std::optional<std::uint64_t> total);

private:
    std::uint64_t m_received = 0;
    std::optional<std::uint8_t> m_last;
};

// Release notes that hold anything but white space, kept as they are.
std::optional<std::string> meaningful_notes(const std::optional<std::string>& notes);

} // namespace lk::updater
