#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "postman/v3_context.h"
#include "support/json.h"

namespace lk::importers {

// The files of a collection folder in the folder format, by path relative to its root.
using V3FolderFiles = postman::V3FolderFiles;

// One .http file handed to the .http importer.
struct HttpFileInput {
    std::vector<std::string> folders;
    std::string text;
    std::optional<std::filesystem::path> base_folder;
};

struct HttpEnvironmentValue {
    std::string name;
    std::string value;
    bool is_private = false;
};

struct HttpEnvironmentFolder {
    std::map<std::string, std::vector<HttpEnvironmentValue>> environments;
    std::uint64_t settings_count = 0;
};

// What all archives and chosen folders of one import may unpack and read together.
struct ArchiveBudget {
    std::uint64_t bytes = 512ull * 1024 * 1024;
    std::uint64_t entries = 50'000;

    enum class Taken { Yes, NoEntriesLeft, TooManyBytes };
    // Takes one entry of that size from what is left; too many bytes leave none for later entries.
    Taken take(std::uint64_t size)
    {
        if (entries == 0)
            return Taken::NoEntriesLeft;
        if (size > bytes) {
            bytes = 0;
            return Taken::TooManyBytes;
        }
        --entries;
        bytes -= size;
        return Taken::Yes;
    }
};

// What reading the disk gives, before anything is decoded: the content of the
// import's own files and what could not be read. A pending import keeps these,
// so applying decisions uses exactly the bytes the plan was made from.
struct FileRead {
    std::string label;
    std::string bytes;
    bool quiet = false;
    std::optional<std::filesystem::path> base_folder;
};
struct SkipRead {
    std::string label;
    std::string reason;
};
struct V3FolderRead {
    std::string label;
    V3FolderFiles files;
};
struct HttpFilesRead {
    std::string source;
    std::string collection_name;
    std::vector<HttpFileInput> files;
};
using SourceRead = std::variant<FileRead, SkipRead, V3FolderRead, HttpFilesRead>;

struct ReadSources {
    std::vector<SourceRead> items;
    std::uint64_t bytes = 0; // content held, for the bounds of pending imports
    // What the files read from chosen folders took of the import's budget; archives get the rest.
    std::uint64_t budget_bytes_taken = 0;
    std::uint64_t budget_entries_taken = 0;
};

// What a document is, once recognised. Each kind has at most one converter.
enum class DocumentKind {
    PostmanCollection,
    PostmanEnvironment,
    PostmanGlobals,
    OpenApi,
    Har,
    InsomniaV4,
    InsomniaV5,
    HoppscotchCollection,
    HoppscotchEnvironment,
    CharlesSession,
    FiddlerArchive,
    V3Folder,
    V3Environment,
    YamlDocument,
    HttpFiles,
};
std::string_view document_kind_label(DocumentKind kind);

// One decoded step of an import, replayed in order by the writers.
struct SkipStep {
    std::string label;
    std::string reason;
};
struct DocumentStep {
    DocumentKind kind;
    std::string label;
    Json document; // the JSON kinds
    std::string text; // YAML and raw forms
    std::optional<V3FolderFiles> folder;
    std::vector<HttpFileInput> http_files;
    std::string collection_name;
    bool is_global = false; // a folder-format environment of the globals
};
using ImportStep = std::variant<SkipStep, DocumentStep>;

struct DecodedImport {
    std::vector<ImportStep> steps;
    std::uint64_t documents = 0;
    std::map<std::string, HttpEnvironmentFolder> http_environments;
};

} // namespace lk::importers
