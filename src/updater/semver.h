#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lk::updater {

// A strict semantic version: MAJOR.MINOR.PATCH[-pre.release][+build.metadata].
struct SemVer {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre_release;
    std::vector<std::string> build;
};

// None for anything else: a leading "v", a missing part, leading zeros in a
// number, empty identifiers, characters outside [0-9A-Za-z-].
std::optional<SemVer> parse_semver(std::string_view text);

// Precedence, then the build metadata when the precedence is equal: <0, 0, >0.
int compare_versions(const SemVer& a, const SemVer& b);

// True when a is strictly newer than b. A version that does not parse is older
// than any that does, and never newer.
bool is_newer_version(std::string_view a, std::string_view b);

} // namespace lk::updater
