#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace lk::importers::http_file {

// One input file: the folders its requests go under, its text, and the folder on
// disk that holds it (absent for pasted text and for files inside archives).
struct HttpFileSource {
    std::vector<std::string> parts;
    std::string text;
    std::optional<std::filesystem::path> directory;
};

// One request block as the parser gathers it.
struct HttpFileRequest {
    std::string method;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::string> body_lines;
    std::optional<std::string> separator_name;
    std::optional<std::string> name;
    std::optional<std::string> body_file;
    bool no_redirect = false;
    bool no_cookie_jar = false;
};

// What one conversion could not carry over, shared by all files of the call.
struct HttpFileNotes {
    std::vector<std::string> missing_body_files;
    std::uint64_t response_handlers = 0;
    std::uint64_t pre_request_scripts = 0;
    std::map<std::string, std::uint64_t> request_kinds;
    std::uint64_t curl_commands = 0;
    std::uint64_t response_references = 0;
    std::set<std::string> unknown_dynamic_variables;
    std::set<std::string> unknown_settings;
    std::uint64_t digest_auth = 0;
    std::uint64_t unknown_folder_bodies = 0;
    std::set<std::string> conflicting_variables;
    // A method with nothing after it ("GET"), and its line number.
    std::vector<std::pair<std::string, std::size_t>> lines_without_url;
    // The files that gave no request, by the folders and name their requests would have.
    std::vector<std::string> files_without_requests;
};

} // namespace lk::importers::http_file
