/*
 * Stands in for the import's report in tests: the conversion calls it through the ConversionNotes
 * interface, and the tests then read the collected notes from its public fields. Places are
 * dropped, so notes from different requests can be told apart only by using a fresh object for
 * each conversion.
 */
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "postman/conversion_notes.h"

namespace lk::postman {

// Keeps every note as the import's report would show it.
class RecordedNotes final : public ConversionNotes {
public:
    // English by default, as the tests compare warnings with English text.
    Lang lang = Lang::En;
    std::vector<std::string> warnings;
    std::map<std::string, std::uint64_t> unsupported;
    std::uint64_t kept_settings_requests = 0;
    std::set<std::string> kept_setting_keys;

    Lang language() const override { return lang; }
    void add_warning(const Place&, std::string message) override { warnings.push_back(std::move(message)); }
    void note_unsupported(std::string feature, std::uint64_t count, const Message&, const Place&) override
    {
        // Counts for the same feature add up over calls; a new feature starts at zero.
        unsupported[feature] += count;
    }
    void note_kept_settings(const Place&, const std::vector<std::string>& keys) override
    {
        // Each call counts as one request however many keys it brings, while the set merges keys
        // that repeat between requests.
        ++kept_settings_requests;
        kept_setting_keys.insert(keys.begin(), keys.end());
    }
};

} // namespace lk::postman
