/*
 * Works out what format each source holds and collects the result as an ordered list of steps;
 * nothing is converted or stored here. Files go through a chain of tests, from a signature or file
 * name to guesses from the content, and the first test that fits decides. Archives are unpacked
 * and their entries sent through the same chain one level deeper. All sources share one Decoder,
 * so the archive budget and the .http environments add up across them. What can't be used becomes
 * a skip step with a reason, or is dropped silently where a quiet read allows it.
 */
#include "importers/decoder.h"

#include <algorithm>
#include <set>

#include "importers/captures/saz_reader.h"
#include "importers/disk_reader.h"
#include "importers/format_detection.h"
#include "importers/import_messages.h"
#include "importers/importer.h"
#include "importers/text_encoding.h"
#include "importers/zip_reader.h"
#include "support/ascii_text.h"
#include "support/utf8.h"
#include "yaml/yaml_json.h"
#include "yaml/yaml_loader.h"

namespace lk::importers {

// Accepts a text as soon as one of its first 500 lines, blank ones included, looks like a request.
// GET {{host}}/users does, while a sentence such as GET started does not. Methods must be in
// capitals.
bool looks_like_http_file(std::string_view text)
{
    static constexpr std::string_view methods[] = {
        "GET", "PUT", "POST", "HEAD", "GRPC", "PATCH", "TRACE", "DELETE", "OPTIONS", "CONNECT", "GRAPHQL", "WEBSOCKET"};
    std::size_t start = 0;
    for (int line_number = 0; line_number < 500 && start <= text.size(); ++line_number) {
        auto end = text.find('\n', start);
        auto line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // After a last line without a line break the start goes past the end, which stops the
        // loop.
        start = end == std::string_view::npos ? text.size() + 1 : end + 1;
        line = trim_unicode_space(line);
        if (line.empty())
            continue;
        std::size_t split = 0;
        char32_t code = 0;
        while (split < line.size()) {
            auto length = utf8_sequence(line, split, &code);
            if (is_unicode_white_space(code))
                break;
            // Moves on at least one byte even when no sequence is recognised, or the loop would
            // never end.
            split += length ? length : 1;
        }
        auto first = line.substr(0, split);
        auto rest = split < line.size() ? trim_unicode_space(line.substr(split)) : std::string_view();
        if (std::find(std::begin(methods), std::end(methods), first) != std::end(methods)) {
            for (auto prefix : {"http://", "https://", "ws://", "wss://", "{{", "/"})
                if (rest.starts_with(prefix))
                    return true;
        } else if (first.starts_with("http://") || first.starts_with("https://")) {
            // A bare address counts only when it stands alone or an HTTP version follows, so prose
            // that opens with a link isn't taken for a request.
            if (rest.empty() || rest.starts_with("HTTP/"))
                return true;
        }
    }
    return false;
}

namespace {

// True for a name that could lead out of the folder it is unpacked into: an absolute path, a drive
// letter or a parent step. Both slashes separate parts, and only a whole part counts: a/../b is
// refused, a..b/c is not.
bool is_unsafe_entry_name(std::string_view name)
{
    if (name.starts_with("/") || name.starts_with("\\"))
        return true;
    // The cast matters, since isalpha is undefined for a negative char.
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
        return true;
    std::size_t start = 0;
    while (start <= name.size()) {
        auto end = name.find_first_of("/\\", start);
        auto part = name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (part == "..")
            return true;
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return false;
}

// An archive entry held in memory: the name is its path inside the archive, and the label puts the
// archive's own label before it for messages and steps.
struct UnpackedEntry {
    std::string label;
    std::string name;
    std::string bytes;
};

// Holds the state of one decoding run: decode is called for each source in turn, then take once at
// the end.
class Decoder {
public:
    // What the readers already used comes off the budget. The min stops the difference at zero:
    // with 100 entries allowed and 120 taken, 0 are left.
    Decoder(Lang lang, ArchiveBudget budget, const ReadSources& sources)
        : m_lang(lang), m_limits(budget), m_budget {budget.bytes - std::min(budget.bytes, sources.budget_bytes_taken),
                                              budget.entries - std::min(budget.entries, sources.budget_entries_taken)}
    {
    }

    // Moves the result out, so nothing may be decoded afterwards.
    DecodedImport take() { return std::move(m_out); }

    // Only a plain file needs its format found. The other kinds arrive already sorted out by the
    // reader and turn straight into one step each.
    void decode(const SourceRead& source)
    {
        if (const auto* file = std::get_if<FileRead>(&source)) {
            import_bytes(file->label, file->bytes, file->quiet, 0, file->base_folder);
        } else if (const auto* skipped = std::get_if<SkipRead>(&source)) {
            skip(skipped->label, skipped->reason);
        } else if (const auto* folder = std::get_if<V3FolderRead>(&source)) {
            DocumentStep step {DocumentKind::V3Folder, folder->label};
            step.folder = folder->files;
            m_out.steps.push_back(std::move(step));
        } else if (const auto* http = std::get_if<HttpFilesRead>(&source)) {
            DocumentStep step {DocumentKind::HttpFiles, http->source};
            step.http_files = http->files;
            step.collection_name = http->collection_name;
            m_out.steps.push_back(std::move(step));
        }
    }

private:
    void skip(std::string label, std::string reason)
    {
        m_out.steps.push_back(SkipStep {std::move(label), std::move(reason)});
    }
    void skip(std::string label, const Message& message) { skip(std::move(label), pick_message(m_lang, message)); }
    void skip(std::string label, const Message& message, std::string e)
    {
        skip(std::move(label), localized_message(m_lang, message, {{"e", std::move(e)}}));
    }

    // The order of the tests matters, because each relies on the earlier ones having failed. Quiet
    // drops the messages about unknown content and broken YAML, but broken JSON is reported even
    // then.
    void import_bytes(const std::string& label, std::string_view bytes, bool quiet, int depth,
        const std::optional<std::filesystem::path>& base_folder)
    {
        // Comes before any text handling, as an archive must be read from its untouched bytes.
        if (bytes.size() >= 4 && bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4)) {
            import_zip(label, bytes, depth);
            return;
        }
        // A text in UTF-16 is read as the same text in UTF-8.
        const auto utf8 = utf16_text(bytes);
        // From here on the view may point into the converted text, which therefore has to live
        // until the function returns.
        bytes = without_utf8_bom(utf8 ? std::string_view(*utf8) : bytes);
        auto file_name = ascii_lower(label_file_name(label));
        // These names are tested before the JSON branch, which would otherwise look for a document
        // format in them.
        if (file_name == "http-client.env.json" || file_name == "http-client.private.env.json") {
            read_http_environments(label, bytes, file_name == "http-client.private.env.json");
            return;
        }
        auto first = bytes.find_first_not_of(" \t\n\r");
        // The first character settles it: a text that starts like JSON but fails to parse is
        // reported as broken and not tried as YAML, whatever its name. It has been counted as a
        // document by then.
        if (first != std::string_view::npos && (bytes[first] == '{' || bytes[first] == '[')) {
            ++m_out.documents;
            auto parsed = parse_json(bytes);
            if (parsed.is_error())
                skip_broken_json(label, parsed.error());
            else
                import_json(label, parsed.value());
            return;
        }
        auto lower_label = ascii_lower(label);
        if (lower_label.ends_with(".chls")) {
            skip(label, texts::binary_charles);
            return;
        }
        auto last_piece = ascii_lower(label_last_piece(label));
        if (last_piece.ends_with(".yaml") || last_piece.ends_with(".yml")) {
            import_yaml(label, bytes, quiet);
            return;
        }
        // Stands after the YAML names, because import_yaml replaces invalid bytes itself. The
        // guesses below need valid UTF-8.
        if (!is_valid_utf8(bytes)) {
            if (!quiet)
                skip(label, texts::not_json_yaml_zip);
            return;
        }
        // A matching name is enough. The content is only searched when the read isn't quiet, so an
        // archive entry needs the right name.
        if (is_http_file_name(label) || (!quiet && looks_like_http_file(bytes))) {
            DocumentStep step {DocumentKind::HttpFiles, label};
            step.http_files.push_back(HttpFileInput {{}, std::string(bytes), base_folder});
            step.collection_name = source_stem(label);
            m_out.steps.push_back(std::move(step));
            return;
        }
        if (!quiet && loads_as_yaml_mapping(bytes)) {
            import_yaml(label, bytes, quiet);
            return;
        }
        if (!quiet)
            skip(label, texts::not_json_yaml_zip);
    }

    // A text without a name that tells its format (a pasted one) is YAML when it
    // reads as a mapping.
    static bool loads_as_yaml_mapping(std::string_view bytes)
    {
        auto loaded = yaml::load_yaml(bytes);
        return !loaded.is_error() && loaded.value().is_mapping() && !loaded.value().entries.empty();
    }

    // The reader's nesting limit is told as what it is: the text may well be valid.
    void skip_broken_json(const std::string& label, const JsonError& error)
    {
        // Compares the exact wording of the parser; with any other wording the error is reported
        // as plain broken JSON.
        if (error.message == "recursion limit exceeded") {
            skip(label,
                localized_message(m_lang, texts::json_too_deep,
                    {{"line", std::to_string(error.line)}, {"column", std::to_string(error.column)}}));
            return;
        }
        skip(label, texts::broken_json, error.display());
    }

    // The document found moves into its step when it is the whole value; only a
    // document wrapped in another is copied out.
    void import_json(const std::string& name, Json& value)
    {
        auto lower = ascii_lower(name);
        // A name ending in .chlsj is taken as a Charles session without a look at the content.
        if (looks_like_charles_session(value) || (lower.size() >= 6 && lower.ends_with(".chlsj"))) {
            m_out.steps.push_back(DocumentStep {DocumentKind::CharlesSession, name, std::move(value)});
            return;
        }
        if (value.is_array()) {
            // The pointers stay valid because the array keeps its size; elements are only moved
            // from.
            std::vector<Json*> kept;
            for (auto& element : value)
                if (detect_import_format(element).outcome != DetectedFormat::Outcome::Unrecognized)
                    kept.push_back(&element);
            if (kept.empty()) {
                skip(name, texts::unrecognized_format);
                return;
            }
            // Numbers count the kept elements, not the places in the array: with an unrecognised
            // first element, the second becomes [1] and the third [2].
            for (std::size_t i = 0; i < kept.size(); ++i)
                import_json(name + " [" + std::to_string(i + 1) + "]", *kept[i]);
            return;
        }
        auto format = detect_import_format(value);
        using Outcome = DetectedFormat::Outcome;
        switch (format.outcome) {
        case Outcome::Document:
            m_out.steps.push_back(DocumentStep {
                format.kind, name, format.document == &value ? std::move(value) : Json(*format.document)});
            return;
        case Outcome::PostmanV1Collection: skip(name, texts::postman_v1_collection); return;
        case Outcome::PostmanV1Dump: skip(name, texts::postman_v1_dump); return;
        // Leaves no step at all, not even a skipped one.
        case Outcome::Ignored: return;
        case Outcome::Unrecognized: skip(name, texts::unrecognized_format); return;
        }
    }

    // Tries two readings of a mapping: a format that also exists as JSON, then a Postman v3
    // environment. Anything else, an empty document included, is unrecognised.
    void import_yaml(const std::string& label, std::string_view bytes, bool quiet)
    {
        auto text = lossy_utf8(bytes);
        auto loaded = yaml::load_yaml(text);
        if (loaded.is_error()) {
            if (!quiet)
                skip(label, texts::broken_yaml, loaded.error().message);
            return;
        }
        const auto& root = loaded.value();
        if (root.is_mapping() && !root.entries.empty()) {
            bool describes_format = false;
            // Only a mapping with one of these top-level keys is worth turning into JSON for the
            // detector.
            for (const auto& entry : root.entries)
                describes_format = describes_format || entry.key == "openapi" || entry.key == "swagger" ||
                    entry.key == "type" || entry.key == "__export_format";
            if (describes_format) {
                auto value = yaml::yaml_to_json(root);
                // A key such as type is common in other files too, so the detector has to confirm
                // it; if it doesn't, the v3 checks below still get their turn.
                if (detect_import_format(value).outcome == DetectedFormat::Outcome::Document) {
                    ++m_out.documents;
                    import_json(label, value);
                    return;
                }
            }
            // Tested before values, so a file with both is treated as a single piece of a v3
            // collection, which can't be imported alone.
            if (root.find("$kind")) {
                if (!quiet)
                    skip(label, texts::v3_single_file);
                return;
            }
            if (const auto* values = root.find("values"); values && !values->is_scalar()) {
                auto piece = std::string(label_last_piece(label));
                DocumentStep step {DocumentKind::V3Environment, label};
                // The converter gets the text itself, not the parsed tree.
                step.text = std::move(text);
                // Globals are told by the name alone: by the file ending in any case, or by a
                // globals folder in the path, spelled just so.
                step.is_global = ascii_lower(piece).ends_with(".globals.yaml") ||
                    piece.find("/globals/") != std::string::npos;
                m_out.steps.push_back(std::move(step));
                return;
            }
        }
        if (!quiet)
            skip(label, texts::unrecognized_format);
    }

    // Strings come without quotes and null becomes an empty text; the rest keeps its JSON form, so
    // 8080 gives 8080 and true gives true.
    static std::string value_text(const Json& value)
    {
        if (value.is_string())
            return value.get<std::string>();
        if (value.is_null())
            return {};
        return write_json(value);
    }

    // Adds no step on success: the values go into a map by folder, where the shared and the
    // private file of one folder come together.
    void read_http_environments(const std::string& label, std::string_view bytes, bool is_private)
    {
        auto parsed = parse_json(bytes);
        if (parsed.is_error()) {
            skip(label, texts::broken_json, parsed.error().display());
            return;
        }
        const Json& root = parsed.value();
        if (!root.is_object()) {
            skip(label, texts::not_http_environments);
            return;
        }
        ++m_out.documents;
        auto cut = label.find_last_of("/\\");
        // The label up to its last slash: api/http-client.env.json gives api, and a label without
        // a slash gives an empty key.
        auto key = cut == std::string::npos ? std::string() : label.substr(0, cut);
        auto& folder = m_out.http_environments[key];
        for (const auto& [environment_name, values] : root.items()) {
            if (!values.is_object())
                continue;
            // Creates the environment even if no plain value follows, so an empty one is kept.
            auto& list = folder.environments[environment_name];
            for (const auto& [name, value] : values.items()) {
                // Nested values are settings rather than variables and are only counted.
                if (value.is_array() || value.is_object()) {
                    ++folder.settings_count;
                    continue;
                }
                auto text = value_text(value);
                auto listed = std::find_if(
                    list.begin(), list.end(), [&](const auto& entry) { return entry.name == name; });
                if (listed == list.end()) {
                    list.push_back({name, std::move(text), is_private});
                } else {
                    // The later file wins the value, but the private mark is never lost: a private
                    // token read first stays private when the shared file replaces its text.
                    listed->value = std::move(text);
                    listed->is_private = listed->is_private || is_private;
                }
            }
        }
    }

    // Asks for room for one entry of the given size. A refusal names the full limit, not what is
    // left of it.
    bool take_from_budget(const std::string& archive_label, std::uint64_t bytes)
    {
        switch (m_budget.take(bytes)) {
        case ArchiveBudget::Taken::Yes: return true;
        case ArchiveBudget::Taken::NoEntriesLeft:
            budget_refusal(archive_label, texts::archive_entries_budget, std::to_string(m_limits.entries));
            return false;
        case ArchiveBudget::Taken::TooManyBytes:
            // The shift turns bytes into mebibytes: 1073741824 gives 1024.
            budget_refusal(archive_label, texts::archive_bytes_budget, std::to_string(m_limits.bytes >> 20));
            return false;
        }
        return false;
    }

    // The set lets each archive label report a refusal only once.
    void budget_refusal(const std::string& archive_label, const Message& message, std::string limit)
    {
        if (m_refused_archives.insert(archive_label).second)
            skip(archive_label, localized_message(m_lang, message, {{"limit", std::move(limit)}}));
    }

    // Each entry looked at uses up one from the budget, even if it is then skipped: the early
    // exits subtract it by hand, the rest go through take_from_budget. When the budget runs out,
    // the entries kept so far are still returned.
    std::vector<UnpackedEntry> unpack(const std::string& label, const ZipReader& archive)
    {
        std::vector<UnpackedEntry> kept;
        std::set<std::string> names;
        const auto count = archive.entry_count();
        for (std::uint64_t i = 0; i < count; ++i) {
            // Checked first, so the subtractions below can't go under zero.
            if (m_budget.entries == 0) {
                budget_refusal(label, texts::archive_entries_budget, std::to_string(m_limits.entries));
                break;
            }
            auto raw = archive.raw_name(i);
            if (raw.is_error()) {
                --m_budget.entries;
                // The name can't be read, so the position in the archive stands in for it.
                skip(label + std::string(place_separator) + "#" + std::to_string(i), texts::cannot_read_archive,
                    raw.error().text);
                continue;
            }
            const auto& stored = raw.value();
            if (stored.ends_with("/") || stored.ends_with("\\")) {
                --m_budget.entries;
                continue;
            }
            auto name = decode_entry_name(stored);
            auto entry_label = label + std::string(place_separator) + name;
            if (is_unsafe_entry_name(name)) {
                --m_budget.entries;
                skip(entry_label, texts::unsafe_entry_name);
                continue;
            }
            auto slash = name.rfind('/');
            auto last = slash == std::string::npos ? std::string_view(name) : std::string_view(name).substr(slash + 1);
            // Drops macOS metadata and hidden files without a message. Only the last part of the
            // path is tested for the dot, so .resources/definition.yaml gets through, which
            // collection_roots depends on.
            if (name.starts_with("__MACOSX/") || last.empty() || last.starts_with(".")) {
                --m_budget.entries;
                continue;
            }
            // The first entry with a name wins; later ones are reported.
            if (!names.insert(name).second) {
                --m_budget.entries;
                skip(entry_label, texts::repeated_entry_name);
                continue;
            }
            auto size = archive.declared_size(i);
            if (size.is_error()) {
                --m_budget.entries;
                skip(entry_label, texts::cannot_unpack, size.error().text);
                continue;
            }
            // The declared size is compared before anything is unpacked, so an oversized entry
            // costs no memory.
            if (size.value() > max_import_file_size) {
                --m_budget.entries;
                skip(entry_label, texts::file_too_large);
                continue;
            }
            if (!take_from_budget(label, size.value()))
                break;
            auto bytes = archive.read(i, size.value());
            if (bytes.is_error()) {
                skip(entry_label, texts::cannot_unpack, bytes.error().text);
                continue;
            }
            kept.push_back({std::move(entry_label), std::move(name), bytes.release_value()});
        }
        return kept;
    }

    // Finds the folders that hold a v3 collection, each with its closing slash:
    // api/.resources/definition.yaml gives api/, and a definition at the top gives an empty root.
    static std::vector<std::string> collection_roots(const std::vector<UnpackedEntry>& entries)
    {
        static constexpr std::string_view definition = ".resources/definition.yaml";
        std::vector<std::string> roots;
        for (const auto& entry : entries) {
            if (entry.name == definition)
                roots.emplace_back();
            else if (entry.name.ends_with("/" + std::string(definition)))
                roots.push_back(entry.name.substr(0, entry.name.size() - definition.size()));
        }
        // Sorting puts a folder before those inside it, so each root need only be compared with
        // the ones already kept: api/users/ falls under api/. The closing slash keeps api2/ apart.
        std::sort(roots.begin(), roots.end());
        roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
        std::vector<std::string> outer;
        for (const auto& root : roots)
            if (std::none_of(outer.begin(), outer.end(), [&](const std::string& o) { return root.starts_with(o); }))
                outer.push_back(root);
        return outer;
    }

    // Collections in folder form are gathered first, each as one step, then the remaining entries
    // are decoded singly.
    void import_zip(const std::string& label, std::string_view bytes, int depth)
    {
        if (depth > max_archive_depth) {
            skip(label, texts::nested_archive);
            return;
        }
        auto opened = ZipReader::open(bytes);
        if (opened.is_error()) {
            skip(label, texts::cannot_open_zip, opened.error().text);
            return;
        }
        const auto& archive = opened.value();
        // Decided before unpacking, because the Fiddler converter wants the archive whole; its
        // entries aren't taken from the budget here.
        if (is_fiddler_archive(label, archive)) {
            DocumentStep step {DocumentKind::FiddlerArchive, label};
            step.text = std::string(bytes);
            m_out.steps.push_back(std::move(step));
            return;
        }
        auto entries = unpack(label, archive);
        auto roots = collection_roots(entries);
        for (const auto& root : roots) {
            V3FolderFiles files;
            for (const auto& entry : entries) {
                // The limit holds for each collection separately, and files beyond it are left out
                // without a message.
                if (!entry.name.starts_with(root) || files.files.size() >= max_v3_files)
                    continue;
                auto relative = entry.name.substr(root.size());
                auto lower = ascii_lower(relative);
                if (lower.ends_with(".yaml") || lower.ends_with(".yml"))
                    files.files[relative] = lossy_utf8(entry.bytes);
            }
            // The root team/api/ gives the name api and a label ending in team/api. An empty root
            // leaves the name empty and uses the archive's own label.
            auto trimmed = root;
            while (trimmed.ends_with("/"))
                trimmed.pop_back();
            auto slash = trimmed.rfind('/');
            files.name = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
            auto collection_label = root.empty() ? label : label + std::string(place_separator) + trimmed;
            DocumentStep step {DocumentKind::V3Folder, collection_label};
            step.folder = std::move(files);
            m_out.steps.push_back(std::move(step));
        }
        for (auto& entry : entries) {
            // Whatever lies under a collection root is passed over, other file types too. An empty
            // root covers the whole archive.
            if (std::any_of(
                    roots.begin(), roots.end(), [&](const std::string& root) { return entry.name.starts_with(root); }))
                continue;
            // An archive's files have no folder on disk: their relative paths stay references.
            import_bytes(entry.label, entry.bytes, true, depth + 1, std::nullopt);
            entry.bytes = std::string(); // what was decoded needs its bytes no longer
        }
    }

    // Goes by the .saz ending or by any entry named like the request part of a session. Only names
    // are read, and an unreadable one is ignored.
    static bool is_fiddler_archive(const std::string& label, const ZipReader& archive)
    {
        if (ascii_lower(label).ends_with(".saz"))
            return true;
        const auto count = archive.entry_count();
        for (std::uint64_t i = 0; i < count; ++i) {
            auto raw = archive.raw_name(i);
            if (!raw.ok())
                continue;
            auto session = captures::saz_entry_name(decode_entry_name(raw.value()));
            if (session && session->part == captures::SazPart::Request)
                return true;
        }
        return false;
    }

    Lang m_lang;
    // The full limits, kept for the messages; m_budget is what remains for all sources and nested
    // archives together.
    ArchiveBudget m_limits;
    ArchiveBudget m_budget;
    std::set<std::string> m_refused_archives;
    DecodedImport m_out;
};

} // namespace

DecodedImport decode_sources(const ReadSources& sources, Lang lang, ArchiveBudget budget)
{
    Decoder decoder(lang, budget, sources);
    for (const auto& source : sources.items)
        decoder.decode(source);
    return decoder.take();
}

} // namespace lk::importers
