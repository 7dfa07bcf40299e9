/*
 * Turns the variables of a folder's environments into Postman environment documents. Values under
 * "$shared" are merged into the other environments, and ids are hashed from folder and name, so
 * they need no stored state.
 */
#include "importers/http_file/http_environments.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace lk::importers::http_file {

namespace {

constexpr std::string_view shared_name = "$shared";

std::uint64_t fnv1a(std::string_view bytes, std::uint64_t hash)
{
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

Json variable_json(const HttpFileVariable& variable)
{
    return Json {{"key", variable.name}, {"value", variable.value}, {"enabled", true},
        {"type", variable.secret ? "secret" : "default"}};
}

} // namespace

std::string http_environment_id(const std::string& folder, const std::string& name)
{
    // Hashes folder, "\n" and name as one running sequence; the separator keeps folder "ab" with
    // name "c" apart from "a" with "bc". Changing the order or the constants changes every id.
    auto hash = fnv1a(name, fnv1a("\n", fnv1a(folder, 0xcbf29ce484222325ULL)));
    // Sixteen hex digits and the terminating null.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return "http-client-" + std::string(hex);
}

std::vector<Json> http_client_environments(const std::string& folder, const HttpFileEnvironments& environments)
{
    static const std::vector<HttpFileVariable> none;
    auto shared_it = environments.find(std::string(shared_name));
    const auto& shared = shared_it == environments.end() ? none : shared_it->second;
    std::vector<Json> out;
    for (const auto& [name, own] : environments) {
        if (name == shared_name)
            continue;
        // Shared variables come first, and one that the environment defines itself is left out, so
        // no name appears twice through sharing.
        Json values = Json::array();
        for (const auto& variable : shared)
            if (std::none_of(own.begin(), own.end(), [&](const auto& mine) { return mine.name == variable.name; }))
                values.push_back(variable_json(variable));
        for (const auto& variable : own)
            values.push_back(variable_json(variable));
        out.push_back(Json {{"id", http_environment_id(folder, name)}, {"name", name}, {"values", std::move(values)},
            {"_postman_variable_scope", "environment"}});
    }
    return out;
}

} // namespace lk::importers::http_file
