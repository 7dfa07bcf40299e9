#include "importers/disk_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "importers/import_messages.h"
#include "importers/importer.h"
#include "support/ascii_text.h"
#include "support/utf8.h"

namespace lk::importers {

namespace fs = std::filesystem;

std::string_view label_last_piece(std::string_view label)
{
    auto at = label.rfind(place_separator);
    return at == std::string_view::npos ? label : label.substr(at + place_separator.size());
}

std::string_view label_file_name(std::string_view label)
{
    auto piece = label_last_piece(label);
    auto at = piece.find_last_of("/\\");
    return at == std::string_view::npos ? piece : piece.substr(at + 1);
}

bool is_http_file_name(std::string_view label)
{
    auto piece = ascii_lower(label_last_piece(label));
    return piece.size() >= 5 && (piece.ends_with(".http") || piece.ends_with(".rest"));
}

std::string source_stem(std::string_view label)
{
    auto name = label_file_name(label);
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return std::string(name);
    return std::string(name.substr(0, dot));
}

static std::string last_component_text(const fs::path& path)
{
    auto name = path.filename();
    return name.empty() ? path_text(path) : path_text(name);
}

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

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The whole file, or the system's text of why it cannot be read.
std::variant<std::string, std::string> read_whole_file(const fs::path& path)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return std::variant<std::string, std::string>(std::in_place_index<1>, std::strerror(errno));
    std::string bytes;
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        bytes.append(buffer, got);
        if (bytes.size() > max_import_file_size)
            break; // the file grew after its size was read
    }
    if (std::ferror(file.get()))
        return std::variant<std::string, std::string>(std::in_place_index<1>, std::strerror(errno));
    return std::variant<std::string, std::string>(std::in_place_index<0>, std::move(bytes));
}

class DiskReader {
public:
    explicit DiskReader(Lang lang) : m_lang(lang) { }

    ReadSources take() { return std::move(m_out); }

    void read_path(const fs::path& path)
    {
        std::error_code error;
        if (fs::is_directory(path, error))
            import_folder(path, path, 0);
        else
            read_file(path, source_name_of_path(path, std::nullopt), false);
    }

private:
    void skip(std::string label, std::string reason)
    {
        m_out.items.push_back(SkipRead {std::move(label), std::move(reason)});
    }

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
        std::optional<fs::path> base;
        if (path.has_parent_path())
            base = path.parent_path();
        m_out.bytes += std::get<0>(read).size();
        m_out.items.push_back(FileRead {std::move(label), std::move(std::get<0>(read)), quiet, std::move(base)});
    }

    static bool is_v3_folder(const fs::path& folder)
    {
        std::error_code error;
        return fs::is_regular_file(folder / ".resources" / "definition.yaml", error);
    }

    static bool passed_over(const std::string& name) { return name.starts_with(".") || name == "node_modules"; }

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

    void read_v3_folder_files(const fs::path& folder, const fs::path& current, V3FolderFiles& out, int depth)
    {
        std::error_code error;
        for (const auto& entry : sorted_entries(current, error)) {
            if (fs::is_directory(entry, error)) {
                if (depth < 32)
                    read_v3_folder_files(folder, entry, out, depth + 1);
                continue;
            }
            auto relative = path_text(entry.lexically_relative(folder));
            auto lower = ascii_lower(relative);
            if (!lower.ends_with(".yaml") && !lower.ends_with(".yml"))
                continue;
            auto size = fs::file_size(entry, error);
            if (error || size > 64u * 1024 * 1024) {
                out.unreadable.emplace_back(relative, error ? error.message() : "larger than 64 MB");
                continue;
            }
            auto read = read_whole_file(entry);
            if (read.index() == 1) {
                out.unreadable.emplace_back(relative, std::get<1>(read));
                continue;
            }
            m_out.bytes += std::get<0>(read).size();
            out.files.emplace(relative, std::move(std::get<0>(read)));
        }
    }

    void collect_http_files(const fs::path& root, const fs::path& folder, int depth, std::vector<HttpFileInput>& out)
    {
        if (depth == max_folder_depth) {
            skip(source_name_of_path(folder, root),
                localized_message(m_lang, texts::folder_too_deep, {{"n", std::to_string(max_folder_depth)}}));
            return;
        }
        if (is_v3_folder(folder))
            return;
        std::error_code error;
        for (const auto& entry : sorted_entries(folder, error)) {
            auto name = lossy_utf8(entry.filename().native());
            if (passed_over(name))
                continue;
            if (fs::is_directory(entry, error)) {
                collect_http_files(root, entry, depth + 1, out);
                continue;
            }
            if (!is_http_file_name(name))
                continue;
            auto label = source_name_of_path(entry, root);
            auto size = fs::file_size(entry, error);
            if (error) {
                skip(label, localized_message(m_lang, texts::cannot_read_file, {{"e", error.message()}}));
                continue;
            }
            if (size > max_import_file_size) {
                skip(label, pick_message(m_lang, texts::file_too_large));
                continue;
            }
            auto read = read_whole_file(entry);
            if (read.index() == 1) {
                skip(label, localized_message(m_lang, texts::cannot_read_file, {{"e", std::get<1>(read)}}));
                continue;
            }
            std::string_view bytes = std::get<0>(read);
            if (bytes.starts_with("\xEF\xBB\xBF"))
                bytes.remove_prefix(3);
            m_out.bytes += bytes.size();
            HttpFileInput input;
            for (const auto& part : entry.parent_path().lexically_relative(root))
                if (part != ".")
                    input.folders.push_back(path_text(part));
            input.folders.push_back(source_stem(name));
            input.text = lossy_utf8(bytes);
            input.base_folder = entry.parent_path();
            out.push_back(std::move(input));
        }
    }

    void import_folder(const fs::path& root, const fs::path& folder, int depth)
    {
        if (depth == max_folder_depth)
            return;
        if (is_v3_folder(folder)) {
            V3FolderFiles files;
            files.name = last_component_text(folder);
            read_v3_folder_files(folder, folder, files, 0);
            m_out.items.push_back(V3FolderRead {source_name_of_path(folder, root), std::move(files)});
            return;
        }
        if (depth == 0) {
            std::vector<HttpFileInput> inputs;
            collect_http_files(root, root, 0, inputs);
            if (!inputs.empty()) {
                auto name = root.filename().empty() ? std::string() : path_text(root.filename());
                m_out.items.push_back(HttpFilesRead {source_name_of_path(root, std::nullopt), name, std::move(inputs)});
            }
        }
        std::error_code error;
        auto entries = sorted_entries(folder, error);
        if (error) {
            skip(source_name_of_path(folder, root),
                localized_message(m_lang, texts::cannot_read_folder, {{"e", error.message()}}));
            return;
        }
        for (const auto& entry : entries) {
            auto name = lossy_utf8(entry.filename().native());
            if (passed_over(name))
                continue;
            if (fs::is_directory(entry, error)) {
                import_folder(root, entry, depth + 1);
                continue;
            }
            if (is_http_file_name(name))
                continue;
            read_file(entry, source_name_of_path(entry, root), true);
        }
    }

    Lang m_lang;
    ReadSources m_out;
};

} // namespace

ReadSources read_import_paths(const std::vector<fs::path>& paths, Lang lang)
{
    DiskReader reader(lang);
    for (const auto& path : paths)
        reader.read_path(path);
    return reader.take();
}

ReadSources read_import_texts(std::vector<NamedDocument> documents)
{
    ReadSources out;
    for (auto& document : documents) {
        out.bytes += document.contents.size();
        out.items.push_back(FileRead {std::move(document.name), std::move(document.contents), false, std::nullopt});
    }
    return out;
}

} // namespace lk::importers
