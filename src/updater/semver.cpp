/*
 * Parses strict semantic versions and orders them, so that the updater can tell whether one
 * release is newer than another. The text is cut at '+', then at '-', and what is left must be
 * three numbers; one bad part fails the whole version. Comparison goes from the numbers to the
 * pre-release and then to the build metadata, and stops at the first difference. The newer-than
 * test joins both halves and settles what a version that does not parse means.
 */
#include "updater/semver.h"

#include <charconv>

namespace lk::updater {

static bool is_numeric(std::string_view part)
{
    if (part.empty())
        return false;
    for (char c : part) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

static bool is_identifier(std::string_view part)
{
    if (part.empty())
        return false;
    for (char c : part) {
        bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

// Takes "0" but not "01". A value beyond 64 bits, such as 18446744073709551616, makes from_chars
// report an error and gives none instead of wrapping.
static std::optional<std::uint64_t> parse_number(std::string_view part)
{
    if (!is_numeric(part) || (part.size() > 1 && part[0] == '0'))
        return std::nullopt;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (error != std::errc() || end != part.data() + part.size())
        return std::nullopt;
    return value;
}

// Empty parts are kept so that callers can reject them: "1..2" gives "1", "" and "2", and an empty
// text gives one empty part. The views point into the given text, which must outlive them.
static std::vector<std::string_view> split_dots(std::string_view text)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        auto dot = text.find('.', start);
        if (dot == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
}

std::optional<SemVer> parse_semver(std::string_view text)
{
    SemVer version;
    std::string_view core = text;
    // The metadata is cut off first because it may hold dashes itself: in "1.0.0+a-b" a search for
    // '-' over the whole text would cut inside the metadata.
    if (auto plus = core.find('+'); plus != std::string_view::npos) {
        for (auto part : split_dots(core.substr(plus + 1))) {
            if (!is_identifier(part))
                return std::nullopt;
            version.build.emplace_back(part);
        }
        core = core.substr(0, plus);
    }
    // The first dash separates and later ones belong to the identifiers: "1.0.0-a-b" has the
    // single pre-release identifier "a-b".
    if (auto dash = core.find('-'); dash != std::string_view::npos) {
        for (auto part : split_dots(core.substr(dash + 1))) {
            // Numeric pre-release identifiers must not have leading zeros.
            if (!is_identifier(part) || (is_numeric(part) && part.size() > 1 && part[0] == '0'))
                return std::nullopt;
            version.pre_release.emplace_back(part);
        }
        core = core.substr(0, dash);
    }
    auto numbers = split_dots(core);
    if (numbers.size() != 3)
        return std::nullopt;
    auto major = parse_number(numbers[0]);
    auto minor = parse_number(numbers[1]);
    auto patch = parse_number(numbers[2]);
    if (!major || !minor || !patch)
        return std::nullopt;
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

template <typename T>
static int three_way(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Numeric identifiers compare as numbers and below alphanumeric ones.
static int compare_identifier(const std::string& a, const std::string& b)
{
    bool a_numeric = is_numeric(a);
    bool b_numeric = is_numeric(b);
    if (a_numeric && b_numeric) {
        // Compare as numbers of any length: strip leading zeros, longer is greater.
        auto strip = [](const std::string& s) {
            // A string of zeros strips to an empty view, so "0" and "00" compare equal. Parsing
            // lets leading zeros through in build metadata, where "007" equals "7".
            auto first = s.find_first_not_of('0');
            return first == std::string::npos ? std::string_view() : std::string_view(s).substr(first);
        };
        auto x = strip(a);
        auto y = strip(b);
        // Without leading zeros the length decides first, "9" below "10"; at equal length text
        // order is number order, "12" below "13". No conversion means no overflow.
        if (x.size() != y.size())
            return three_way(x.size(), y.size());
        return three_way(x, y);
    }
    if (a_numeric != b_numeric)
        return a_numeric ? -1 : 1;
    return three_way(a, b);
}

static int compare_identifiers(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (int c = compare_identifier(a[i], b[i]); c != 0)
            return c;
    }
    // When the shared part is equal the longer list is greater: "rc.1" is below "rc.1.1".
    return three_way(a.size(), b.size());
}

int compare_versions(const SemVer& a, const SemVer& b)
{
    if (int c = three_way(a.major, b.major); c != 0)
        return c;
    if (int c = three_way(a.minor, b.minor); c != 0)
        return c;
    if (int c = three_way(a.patch, b.patch); c != 0)
        return c;
    // A version without a pre-release is newer than the same one with it.
    if (a.pre_release.empty() != b.pre_release.empty())
        return a.pre_release.empty() ? 1 : -1;
    if (int c = compare_identifiers(a.pre_release, b.pre_release); c != 0)
        return c;
    // A version without metadata has an empty list here and so is below the same one with it:
    // 1.0.0 is below 1.0.0+1.
    return compare_identifiers(a.build, b.build);
}

bool is_newer_version(std::string_view a, std::string_view b)
{
    // The candidate is parsed first, so two versions that both fail to parse give false.
    auto newer = parse_semver(a);
    if (!newer)
        return false;
    auto older = parse_semver(b);
    if (!older)
        return true;
    return compare_versions(*newer, *older) > 0;
}

} // namespace lk::updater
