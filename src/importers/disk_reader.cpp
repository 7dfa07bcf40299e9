/*
 * Reads import sources from disk or from texts already in memory into one ReadSources list, whose
 * items are files, gathered folders and skips with a reason. A path to a single file is read
 * directly, while a folder is walked recursively, first for request files of the whole tree and
 * then for everything else. All paths of one call share a DiskReader, so the byte and entry budget
 * runs down across them. Folder reads go through read_folder_file, which charges that budget, and
 * links are checked against the resolved root before an entry is opened or entered. Items are
 * appended as they are met, and take() hands the result out once at the end.
 */
#include "importers/disk_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <system_error>

#include "importers/import_messages.h"
#include "importers/importer.h"
#include "importers/text_encoding.h"
#include "support/ascii_text.h"
#include "support/utf8.h"

namespace lk::importers {

namespace fs = std::filesystem;

std::string_view label_last_piece(std::string_view label)
{
    auto at = label.rfind(place_separator);
    return at == std::string_view::npos ? label : label.substr(at + place_separator.size());
}

// Cuts the last piece at its final slash of either kind, so a piece "dir/a.json" or "dir\a.json"
// gives "a.json".
std::string_view label_file_name(std::string_view label)
{
    auto piece = label_last_piece(label);
    auto at = piece.find_last_of("/\\");
    return at == std::string_view::npos ? piece : piece.substr(at + 1);
}

// The comparison ignores ASCII case, so "A.HTTP" matches. A bare ".http" matches too, being
// exactly five characters long.
bool is_http_file_name(std::string_view label)
{
    auto piece = ascii_lower(label_last_piece(label));
    return piece.size() >= 5 && (piece.ends_with(".http") || piece.ends_with(".rest"));
}

// Drops the last extension only: "a.b.json" gives "a.b". A name whose only dot comes first, such
// as ".env", is kept whole, since cutting there would leave nothing.
std::string source_stem(std::string_view label)
{
    auto name = label_file_name(label);
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return std::string(name);
    return std::string(name.substr(0, dot));
}

// A path ending in a slash has an empty filename, so the whole path text is used rather than an
// empty label.
static std::string last_component_text(const fs::path& path)
{
    auto name = path.filename();
    return name.empty() ? path_text(path) : path_text(name);
}

// Builds the label shown for a path. With root "/home/col", the path "/home/col/sub/a.json"
// becomes "col/sub/a.json" and the root itself becomes "col/". The comparison is purely lexical,
// so a link inside the root is labelled by where it stands and not by its target. Without a root,
// or for a path outside it, the last component is the label.
std::string source_name_of_path(const fs::path& path, const std::optional<fs::path>& root)
{
    if (root) {
        auto relative = path.lexically_relative(*root);
        auto text = relative.native();
        if (!relative.empty() && !text.starts_with("..")) {
            auto root_name = root->filename().empty() ? std::string() : path_text(root->filename());
            return root_name + "/" + (text == "." ? std::string() : path_text(relative));
        }
    }
    return last_component_text(path);
}

namespace {

// unique_ptr does not call its deleter on a null pointer, so fclose never sees the result of a
// failed fopen.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The whole file, or the system's text of why it cannot be read.
std::variant<std::string, std::string> read_whole_file(const fs::path& path)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    // Both alternatives of the variant are strings, so they are told apart by index: 0 holds the
    // bytes, 1 the error text. Callers must test index() rather than the type.
    if (!file)
        return std::variant<std::string, std::string>(std::in_place_index<1>, std::strerror(errno));
    std::string bytes;
    // Sized once where the file's size is known: growing would hold it nearly twice.
    std::error_code size_error;
    if (auto size = fs::file_size(path, size_error); !size_error)
        bytes.reserve(std::min<std::uintmax_t>(size, max_import_file_size + 1));
    char buffer[65536];
    std::size_t got;
    // Reads in chunks of 64 KB and stops after the chunk that passes the limit, so memory stays
    // bounded even if the file keeps growing.
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        bytes.append(buffer, got);
        if (bytes.size() > max_import_file_size)
            break; // the file grew after its size was read
    }
    // fread returns 0 both at the end of the file and on failure; ferror tells the two apart.
    if (std::ferror(file.get()))
        return std::variant<std::string, std::string>(std::in_place_index<1>, std::strerror(errno));
    return std::variant<std::string, std::string>(std::in_place_index<0>, std::move(bytes));
}

// Compares whole path components, so "/a/bc" is not inside "/a/b" as a plain text prefix test
// would claim. A folder counts as inside itself. Both paths should be resolved beforehand, since
// ".." and links are not interpreted here.
bool is_inside(const fs::path& path, const fs::path& folder)
{
    auto [in_folder, in_path] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return in_folder == folder.end();
}

// A file of a chosen folder: its bytes, or why it was not read.
struct FolderFile {
    // bytes_or_error holds the contents for Read and the system's message for Failed; it is empty
    // for the other two outcomes.
    enum class Outcome { Read, Failed, TooLarge, OverBudget } outcome;
    std::string bytes_or_error;
};

// Gathers the sources of one import call. Budget, reported links and output carry over from path
// to path, while m_root_real and m_refused_in_root are set anew for each chosen folder.
class DiskReader {
public:
    DiskReader(Lang lang, ArchiveBudget budget) : m_lang(lang), m_limits(budget), m_left(budget) { }

    // What was used is the difference between the starting limits and what is left. The output is
    // moved out, so this must be the last call on the reader.
    ReadSources take()
    {
        m_out.budget_bytes_taken = m_limits.bytes - m_left.bytes;
        m_out.budget_entries_taken = m_limits.entries - m_left.entries;
        return std::move(m_out);
    }

    void read_path(const fs::path& path)
    {
        std::error_code error;
        if (fs::is_directory(path, error)) {
            // The root is resolved once so that link targets, which are also resolved, can be
            // compared with it. If that fails, the path is used as given.
            m_root_real = fs::weakly_canonical(path, error);
            if (error)
                m_root_real = path;
            m_refused_in_root = false;
            // The root counts as visited from the start, so a link leading back to it is not
            // entered again.
            std::set<fs::path> visited {m_root_real};
            import_folder(path, path, 0, visited);
        } else {
            // A path that does not exist also lands here, and read_file reports it as unreadable.
            read_file(path, source_name_of_path(path, std::nullopt), false);
        }
    }

private:
    void skip(std::string label, std::string reason)
    {
        m_out.items.push_back(SkipRead {std::move(label), std::move(reason)});
    }

    // Reads a file that was chosen directly. It is held to the size limit for one file but takes
    // nothing from the budget, unlike files met in a folder.
    void read_file(const fs::path& path, std::string label, bool quiet)
    {
        std::error_code error;
        auto size = fs::file_size(path, error);
        if (error) {
            skip(std::move(label), localized_message(m_lang, texts::cannot_read_file, {{"e", error.message()}}));
            return;
        }
        if (size > max_import_file_size) {
            if (!quiet)
                skip(std::move(label), pick_message(m_lang, texts::file_too_large));
            return;
        }
        auto read = read_whole_file(path);
        if (read.index() == 1) {
            skip(std::move(label), localized_message(m_lang, texts::cannot_read_file, {{"e", std::get<1>(read)}}));
            return;
        }
        push_file(path, std::move(label), std::move(std::get<0>(read)), quiet);
    }

    void push_file(const fs::path& path, std::string label, std::string bytes, bool quiet)
    {
        std::optional<fs::path> base;
        // A bare file name such as "a.json" has no parent path, so base stays unset.
        if (path.has_parent_path())
            base = path.parent_path();
        m_out.bytes += bytes.size();
        m_out.items.push_back(FileRead {std::move(label), std::move(bytes), quiet, std::move(base)});
    }

    // Whether the budget left holds one more file of this size; the first refusal
    // in a chosen folder is reported at the file it fell on.
    bool take_from_budget(std::uint64_t size, const std::string& label)
    {
        switch (m_left.take(size)) {
        case ArchiveBudget::Taken::Yes: return true;
        case ArchiveBudget::Taken::NoEntriesLeft:
            refuse_once(label, texts::folder_entries_budget, std::to_string(m_limits.entries));
            return false;
        case ArchiveBudget::Taken::TooManyBytes:
            // Shifting by 20 turns bytes into whole mebibytes for the message: 268435456 becomes
            // 256.
            refuse_once(label, texts::folder_bytes_budget, std::to_string(m_limits.bytes >> 20));
            return false;
        }
        return false;
    }

    // exchange returns the old flag while setting it, so only the first call after a reset adds a
    // skip. Both kinds of refusal share the flag, which gives one line per chosen folder however
    // many files are refused after it.
    void refuse_once(const std::string& label, const Message& message, std::string limit)
    {
        if (!std::exchange(m_refused_in_root, true))
            skip(label, localized_message(m_lang, message, {{"limit", std::move(limit)}}));
    }

    // Reads one file met during a folder walk. The order of checks matters: a file over its cap is
    // turned away before the budget is asked, so it uses up none of it, and the budget is asked
    // before the contents are loaded into memory.
    FolderFile read_folder_file(const fs::path& path, std::uint64_t size_cap, const std::string& label)
    {
        using Outcome = FolderFile::Outcome;
        std::error_code error;
        auto size = fs::file_size(path, error);
        if (error)
            return {Outcome::Failed, error.message()};
        if (size > size_cap)
            return {Outcome::TooLarge, {}};
        if (!take_from_budget(size, label))
            return {Outcome::OverBudget, {}};
        auto read = read_whole_file(path);
        if (read.index() == 1)
            return {Outcome::Failed, std::move(std::get<1>(read))};
        auto& bytes = std::get<0>(read);
        // Charges the growth as well, clamped because the counter is unsigned: with 20 bytes left
        // and a file grown from 100 to 130, the rest becomes 0 instead of wrapping around.
        if (bytes.size() > size) // the file grew after its size was read
            m_left.bytes -= std::min(m_left.bytes, bytes.size() - size);
        return {Outcome::Read, std::move(bytes)};
    }

    // Whether a walk may read or enter the entry: a link that leads out of the
    // chosen folder is reported once and passed over.
    bool stays_in_chosen_folder(const fs::path& entry, const fs::path& root)
    {
        std::error_code error;
        if (!fs::is_symlink(entry, error))
            return true;
        auto target = fs::canonical(entry, error);
        if (error || is_inside(target, m_root_real))
            return true; // a broken link fails as it is read
        auto label = source_name_of_path(entry, root);
        // The folder is walked more than once and meets the same link each time; the set of labels
        // keeps the report to one.
        if (m_reported_links.insert(label).second)
            skip(std::move(label), pick_message(m_lang, texts::link_leaves_folder));
        return false;
    }

    // Whether the folder is entered for the first time in this walk (links can lead back).
    static bool first_visit(const fs::path& folder, std::set<fs::path>& visited)
    {
        std::error_code error;
        auto real = fs::canonical(folder, error);
        return !error && visited.insert(real).second;
    }

    static bool is_v3_folder(const fs::path& folder)
    {
        std::error_code error;
        return fs::is_regular_file(folder / ".resources" / "definition.yaml", error);
    }

    // Leaves out hidden entries and installed packages. The walk inside a v3 folder does not apply
    // this, because its definition lies in the hidden ".resources".
    static bool passed_over(const std::string& name) { return name.starts_with(".") || name == "node_modules"; }

    // Directory iteration has no defined order, so sorting makes the items come out the same way
    // on each run. An error is passed on only when the folder cannot be opened; one met part way
    // is cleared and the entries listed so far are returned.
    static std::vector<fs::path> sorted_entries(const fs::path& folder, std::error_code& error)
    {
        std::vector<fs::path> entries;
        fs::directory_iterator it(folder, error);
        if (error)
            return entries;
        for (; it != fs::directory_iterator(); it.increment(error)) {
            if (error)
                break;
            entries.push_back(it->path());
        }
        error.clear();
        std::sort(entries.begin(), entries.end());
        return entries;
    }

    // Collects the YAML files below a v3 folder, keyed by their path relative to it, such as
    // ".resources/definition.yaml". Two bases are in play: root is used for labels and link
    // checks, folder for the keys. Failures go to out.unreadable instead of becoming skips.
    void read_v3_folder_files(const fs::path& root, const fs::path& folder, const fs::path& current, V3FolderFiles& out,
        int depth, std::set<fs::path>& visited)
    {
        std::error_code error;
        for (const auto& entry : sorted_entries(current, error)) {
            if (!stays_in_chosen_folder(entry, root))
                continue;
            if (fs::is_directory(entry, error)) {
                // Folders nested more than 32 levels below the v3 folder are not entered, and no
                // skip is added for them.
                if (depth < 32 && first_visit(entry, visited))
                    read_v3_folder_files(root, folder, entry, out, depth + 1, visited);
                continue;
            }
            auto relative = path_text(entry.lexically_relative(folder));
            auto lower = ascii_lower(relative);
            if (!lower.ends_with(".yaml") && !lower.ends_with(".yml"))
                continue;
            // This cap and the "larger than 64 MB" text below state the same limit and must change
            // together.
            auto read = read_folder_file(entry, 64u * 1024 * 1024, source_name_of_path(entry, root));
            switch (read.outcome) {
            case FolderFile::Outcome::Read:
                // The size is added before the string is moved away on the next line.
                m_out.bytes += read.bytes_or_error.size();
                out.files.emplace(relative, std::move(read.bytes_or_error));
                break;
            case FolderFile::Outcome::Failed: out.unreadable.emplace_back(relative, read.bytes_or_error); break;
            case FolderFile::Outcome::TooLarge: out.unreadable.emplace_back(relative, "larger than 64 MB"); break;
            // take_from_budget has already reported the refusal; the same holds in the other
            // walks.
            case FolderFile::Outcome::OverBudget: break;
            }
        }
    }

    // Turns a request file into input whose folders are its path below the root followed by its
    // stem: "a/b/x.http" gives "a", "b", "x". Returns nothing when the file was refused, after any
    // skip has been recorded.
    std::optional<HttpFileInput> read_http_file(const fs::path& root, const fs::path& entry, const std::string& name)
    {
        auto label = source_name_of_path(entry, root);
        auto read = read_folder_file(entry, max_import_file_size, label);
        switch (read.outcome) {
        case FolderFile::Outcome::Read: break;
        case FolderFile::Outcome::Failed:
            skip(label, localized_message(m_lang, texts::cannot_read_file, {{"e", read.bytes_or_error}}));
            return std::nullopt;
        case FolderFile::Outcome::TooLarge:
            skip(label, pick_message(m_lang, texts::file_too_large));
            return std::nullopt;
        case FolderFile::Outcome::OverBudget: return std::nullopt;
        }
        const auto utf8 = utf16_text(read.bytes_or_error);
        // bytes is a view into either utf8 or read, so both must stay alive until lossy_utf8 has
        // used it.
        auto bytes = without_utf8_bom(utf8 ? std::string_view(*utf8) : std::string_view(read.bytes_or_error));
        m_out.bytes += bytes.size();
        HttpFileInput input;
        // For a file directly in the root the relative path is ".", which must not become a folder
        // name.
        for (const auto& part : entry.parent_path().lexically_relative(root))
            if (part != ".")
                input.folders.push_back(path_text(part));
        input.folders.push_back(source_stem(name));
        input.text = lossy_utf8(bytes);
        input.base_folder = entry.parent_path();
        return input;
    }

    // Gathers the request files of the whole tree into one list. It follows the same rules for
    // hidden names, links and depth as import_folder, so the two walks cover the same folders.
    void collect_http_files(const fs::path& root, const fs::path& folder, int depth, std::vector<HttpFileInput>& out,
        std::set<fs::path>& visited)
    {
        if (depth == max_folder_depth) {
            skip(source_name_of_path(folder, root),
                localized_message(m_lang, texts::folder_too_deep, {{"n", std::to_string(max_folder_depth)}}));
            return;
        }
        // A v3 folder is left whole to import_folder, so request files inside it are not
        // collected.
        if (is_v3_folder(folder))
            return;
        std::error_code error;
        // A folder that cannot be listed simply yields no entries here; import_folder lists it
        // again and reports the error.
        for (const auto& entry : sorted_entries(folder, error)) {
            auto name = lossy_utf8(entry.filename().native());
            if (passed_over(name) || !stays_in_chosen_folder(entry, root))
                continue;
            if (fs::is_directory(entry, error)) {
                if (first_visit(entry, visited))
                    collect_http_files(root, entry, depth + 1, out, visited);
                continue;
            }
            if (!is_http_file_name(name))
                continue;
            if (auto input = read_http_file(root, entry, name))
                out.push_back(std::move(*input));
        }
    }

    // Walks a chosen folder depth first. A v3 folder becomes a single item and ends the descent
    // there; elsewhere each remaining file becomes an item of its own.
    void import_folder(const fs::path& root, const fs::path& folder, int depth, std::set<fs::path>& visited)
    {
        // No skip is needed here, because collect_http_files has already reported this folder as
        // too deep.
        if (depth == max_folder_depth)
            return;
        if (is_v3_folder(folder)) {
            V3FolderFiles files;
            files.name = last_component_text(folder);
            // The walk gets its own copy of the visited set, so the folders it enters are not
            // marked as visited for the outer walk.
            std::set<fs::path> v3_visited {visited};
            read_v3_folder_files(root, folder, folder, files, 0, v3_visited);
            m_out.items.push_back(V3FolderRead {source_name_of_path(folder, root), std::move(files)});
            return;
        }
        // Done once at the root, so the request files of all levels form one item placed ahead of
        // the other files. They also draw on the budget first.
        if (depth == 0) {
            std::vector<HttpFileInput> inputs;
            // A copy is essential here: with a shared set, the main walk below would find every
            // subfolder already visited and enter none.
            std::set<fs::path> http_visited {visited};
            collect_http_files(root, root, 0, inputs, http_visited);
            if (!inputs.empty()) {
                auto name = root.filename().empty() ? std::string() : path_text(root.filename());
                m_out.items.push_back(HttpFilesRead {source_name_of_path(root, std::nullopt), name, std::move(inputs)});
            }
        }
        std::error_code error;
        auto entries = sorted_entries(folder, error);
        // Must be checked before the loop, which reuses the same error variable for its directory
        // tests.
        if (error) {
            skip(source_name_of_path(folder, root),
                localized_message(m_lang, texts::cannot_read_folder, {{"e", error.message()}}));
            return;
        }
        for (const auto& entry : entries) {
            auto name = lossy_utf8(entry.filename().native());
            if (passed_over(name) || !stays_in_chosen_folder(entry, root))
                continue;
            if (fs::is_directory(entry, error)) {
                if (first_visit(entry, visited))
                    import_folder(root, entry, depth + 1, visited);
                continue;
            }
            // collect_http_files has dealt with these already; reading them again would import
            // them twice and charge the budget twice.
            if (is_http_file_name(name))
                continue;
            read_quiet_file(entry, source_name_of_path(entry, root));
        }
    }

    // A file met in a folder: what cannot be read there leaves a trace only when it could not be opened.
    void read_quiet_file(const fs::path& path, std::string label)
    {
        auto read = read_folder_file(path, max_import_file_size, label);
        switch (read.outcome) {
        case FolderFile::Outcome::Read: push_file(path, std::move(label), std::move(read.bytes_or_error), true); break;
        case FolderFile::Outcome::Failed:
            skip(std::move(label), localized_message(m_lang, texts::cannot_read_file, {{"e", read.bytes_or_error}}));
            break;
        case FolderFile::Outcome::TooLarge:
        case FolderFile::Outcome::OverBudget: break;
        }
    }

    Lang m_lang;
    // The limits as given, kept unchanged for messages and for working out what was used.
    ArchiveBudget m_limits;
    // What remains of the limits, shared by all folders of the call.
    ArchiveBudget m_left;
    // The resolved path of the folder being walked, against which link targets are checked.
    fs::path m_root_real;
    bool m_refused_in_root = false;
    // Labels of links already reported as leading out of the folder.
    std::set<std::string> m_reported_links;
    ReadSources m_out;
};

} // namespace

// Items follow the order of the paths. A path that cannot be read adds a skip and does not stop
// the ones after it.
ReadSources read_import_paths(const std::vector<fs::path>& paths, Lang lang, ArchiveBudget budget)
{
    DiskReader reader(lang, budget);
    for (const auto& path : paths)
        reader.read_path(path);
    return reader.take();
}

// Wraps texts that are already in memory. They have no base folder, are not quiet, and neither the
// size limit nor the budget is applied to them here.
ReadSources read_import_texts(std::vector<NamedDocument> documents)
{
    ReadSources out;
    for (auto& document : documents) {
        // The size has to be counted before the contents are moved into the item.
        out.bytes += document.contents.size();
        out.items.push_back(FileRead {std::move(document.name), std::move(document.contents), false, std::nullopt});
    }
    return out;
}

} // namespace lk::importers
