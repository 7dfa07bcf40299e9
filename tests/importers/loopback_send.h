#pragma once

// What the tests that send imported requests to a loopback server share: the send the
// page makes of a stored request, and fixture files with the server's port written in.

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "documents/folder_data.h"
#include "documents/request_data.h"
#include "support/base64.h"
#include "support/json.h"

namespace lk::testing {

// Variable lists, the first that names a variable wins.
using Scopes = std::vector<std::vector<documents::Variable>>;

// Plain {{name}} resolution, repeated so that variables made of variables resolve too.
inline std::string resolve(std::string text, const Scopes& scopes)
{
    for (int round = 0; round < 4; ++round)
        for (const auto& scope : scopes)
            for (const auto& variable : scope)
                for (auto at = text.find("{{" + variable.key + "}}"); at != std::string::npos;
                     at = text.find("{{" + variable.key + "}}"))
                    text.replace(at, variable.key.size() + 4, variable.value);
    return text;
}

// The arguments of the send the page makes of a stored request: variables resolved,
// its own auth applied, a raw or url-encoded body; other bodies are not sent.
inline Json send_args(const documents::RequestData& data, const Scopes& scopes, const std::string& exec_prefix)
{
    Json headers = Json::array();
    auto add = [&](const std::string& key, const std::string& value) {
        headers.push_back(Json {{"key", key}, {"value", resolve(value, scopes)}});
    };
    for (const auto& header : data.headers)
        if (header.enabled)
            add(header.key, header.value);
    const auto& auth = data.auth;
    if (auth.type == "basic")
        add("Authorization",
            "Basic " + base64_encode(resolve(auth.basic_username + ":" + auth.basic_password, scopes)));
    else if (auth.type == "bearer")
        add("Authorization", "Bearer " + auth.bearer_token);
    else if (auth.type == "apikey" && auth.apikey_in == "header")
        add(auth.apikey_key, auth.apikey_value);
    Json body = Json {{"kind", "none"}};
    if (data.body.mode == "raw") {
        body = Json {{"kind", "text"}, {"text", resolve(data.body.raw, scopes)}};
    } else if (data.body.mode == "urlencoded") {
        std::string text;
        for (const auto& field : data.body.urlencoded)
            if (field.enabled)
                text += (text.empty() ? "" : "&") + resolve(field.key, scopes) + "=" + resolve(field.value, scopes);
        body = Json {{"kind", "text"}, {"text", text}};
    }
    Json request = {{"execId", exec_prefix + data.url}, {"method", data.method}, {"url", resolve(data.url, scopes)},
        {"headers", headers}, {"body", body}, {"options", Json::object()}};
    return Json {{"request", request}};
}

// Copies the named files of `from` into `to` (created), each "{port}" replaced by `port`.
inline void copy_with_port(const std::filesystem::path& from, const std::filesystem::path& to,
    const std::vector<std::string>& names, const std::string& port)
{
    std::filesystem::create_directories(to);
    for (const auto& name : names) {
        std::ifstream in(from / name, std::ios::binary);
        std::string text {std::istreambuf_iterator<char>(in), {}};
        for (auto at = text.find("{port}"); at != std::string::npos; at = text.find("{port}"))
            text.replace(at, 6, port);
        std::ofstream(to / name, std::ios::binary) << text;
    }
}

} // namespace lk::testing
