/*
 * Derives file stems from names and restores the kept record of an earlier read. A writer takes
 * the old stem through `stem_of_path` and the old mapping through `kept_v3_yaml`, and
 * `v3_file_stem` then decides whether that stem still fits. Unusable kept data counts as absent,
 * so writing goes on without it.
 */
#include "postman/v3_file_names.h"

#include "db/key_text.h"
#include "postman/json_texts.h"
#include "support/utf8.h"
#include "yaml/yaml_loader.h"

namespace lk::postman {

namespace {

bool is_control(char32_t code) { return code <= 0x1F || (code >= 0x7F && code <= 0x9F); }

std::string_view trim_spaces_and_dots(std::string_view text)
{
    // Repeats until nothing changes, since removing dots can uncover spaces: `. a .` first becomes
    // ` a ` and only then `a`.
    while (true) {
        std::string_view trimmed = trim_unicode_space(text);
        while (trimmed.starts_with('.'))
            trimmed.remove_prefix(1);
        while (trimmed.ends_with('.'))
            trimmed.remove_suffix(1);
        if (trimmed.size() == text.size())
            return trimmed;
        text = trimmed;
    }
}

} // namespace

std::string sanitize_file_name(std::string_view name)
{
    std::string replaced;
    for (std::size_t i = 0; i < name.size();) {
        char32_t code = 0;
        std::size_t length = utf8_sequence(name, i, &code);
        // A byte that starts no valid sequence is copied as it is, and stepping over it keeps the
        // loop moving.
        if (length == 0) {
            replaced += name[i++];
            continue;
        }
        // The range check comes before the cast, which could cut U+012F down to 0x2F, a slash.
        bool forbidden = is_control(code) ||
            (code < 0x80 && std::string_view("/\\:*?\"<>|").find(static_cast<char>(code)) != std::string_view::npos);
        if (forbidden)
            replaced += '-';
        else
            replaced += name.substr(i, length);
        i += length;
    }
    std::string_view trimmed = trim_spaces_and_dots(replaced);
    std::size_t end = 0;
    // The limit counts characters, not bytes, so a multi-byte sequence is never split.
    for (std::size_t count = 0; end < trimmed.size() && count < 120; ++count) {
        std::size_t length = utf8_sequence(trimmed, end);
        end += length == 0 ? 1 : length;
    }
    std::string stem(trimmed.substr(0, end));
    return stem.empty() ? "Untitled" : stem;
}

// An unchanged name keeps the old stem even where sanitizing would give another: stem `prod` stays
// for `Production`, but a rename to `Staging` gives `Staging`.
std::string v3_file_stem(std::string_view name, const std::optional<std::string>& kept_stem, const yaml::YamlNode* kept)
{
    if (!kept_stem)
        return sanitize_file_name(name);
    const yaml::YamlNode* kept_name = kept && kept->is_mapping() ? kept->find("name") : nullptr;
    auto text = kept_name ? yaml::yaml_text(*kept_name) : std::nullopt;
    if (text && !trim_unicode_space(*text).empty())
        return *text == name ? *kept_stem : sanitize_file_name(name);
    // Without a usable kept name, the stem itself is compared as the old name.
    return *kept_stem == name ? *kept_stem : sanitize_file_name(name);
}

std::string unique_file_stem(const std::string& candidate, std::set<std::string>& taken)
{
    std::string stem = candidate;
    // `taken` holds lower-cased stems, so `Ok` after `OK` becomes `Ok (2)` and the two cannot
    // collide on a case-insensitive disk.
    for (int n = 2; taken.contains(db::full_lower_case_text(stem)); ++n)
        stem = candidate + " (" + std::to_string(n) + ")";
    taken.insert(db::full_lower_case_text(stem));
    return stem;
}

Json parse_raw_json(const std::optional<std::string>& raw)
{
    if (!raw)
        return nullptr;
    auto parsed = parse_json(*raw);
    return parsed.ok() ? parsed.release_value() : Json(nullptr);
}

std::optional<yaml::YamlNode> kept_v3_yaml(const Json* kept)
{
    auto text = text_member(kept, "yaml");
    if (!text)
        return std::nullopt;
    auto loaded = yaml::load_yaml(*text);
    if (loaded.is_error() || !loaded.value().is_mapping())
        return std::nullopt;
    return loaded.release_value();
}

std::string stem_of_path(std::string_view path, std::string_view suffix)
{
    std::string_view name = path.substr(path.rfind('/') + 1);
    // Each text ends with an empty suffix, so without that check the loop would never finish. A
    // doubled suffix is removed completely.
    while (!suffix.empty() && name.ends_with(suffix))
        name.remove_suffix(suffix.size());
    return std::string(name);
}

} // namespace lk::postman
