#include "backup/backup_records.h"

#include <limits>

namespace lk::backup {

namespace {

std::optional<std::int64_t> read_i64(const Json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end())
        return std::nullopt;
    if (it->is_number_unsigned()) {
        auto n = it->get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(n);
    }
    if (it->is_number_integer())
        return it->get<std::int64_t>();
    return std::nullopt;
}

std::optional<std::string> read_string(const Json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

} // namespace

Json manifest_json(const Manifest& manifest)
{
    Json counts = Json::object();
    counts["collections"] = manifest.counts.collections;
    counts["requests"] = manifest.counts.requests;
    counts["environments"] = manifest.counts.environments;
    counts["history"] = manifest.counts.history;
    counts["cookies"] = manifest.counts.cookies;
    Json out = Json::object();
    out["app"] = manifest.app;
    out["version"] = manifest.version;
    out["schema"] = manifest.schema;
    out["createdAt"] = manifest.created_at;
    out["vault"] = manifest.vault;
    out["counts"] = std::move(counts);
    return out;
}

Json sealed_json(const Sealed& sealed)
{
    Json out = Json::object();
    out["kdf"] = sealed.kdf;
    out["rounds"] = sealed.rounds;
    out["salt"] = sealed.salt;
    out["cipher"] = sealed.cipher;
    out["nonce"] = sealed.nonce;
    out["data"] = sealed.data;
    return out;
}

Json backup_info_json(const BackupInfo& info)
{
    Json out = Json::object();
    out["path"] = info.path;
    out["size"] = info.size;
    out["manifest"] = manifest_json(info.manifest);
    return out;
}

std::string pretty_json(const Json& value) { return value.dump(2); }

std::optional<Manifest> read_manifest(std::string_view text)
{
    auto parsed = parse_json(text);
    if (parsed.is_error() || !parsed.value().is_object())
        return std::nullopt;
    const Json& object = parsed.value();
    Manifest manifest;
    auto app = read_string(object, "app");
    auto version = read_string(object, "version");
    auto schema = read_i64(object, "schema");
    auto created_at = read_i64(object, "createdAt");
    auto vault = object.find("vault");
    auto counts = object.find("counts");
    if (!app || !version || !schema || !created_at || vault == object.end() || !vault->is_boolean() ||
        counts == object.end() || !counts->is_object())
        return std::nullopt;
    auto collections = read_i64(*counts, "collections");
    auto requests = read_i64(*counts, "requests");
    auto environments = read_i64(*counts, "environments");
    auto history = read_i64(*counts, "history");
    auto cookies = read_i64(*counts, "cookies");
    if (!collections || !requests || !environments || !history || !cookies)
        return std::nullopt;
    manifest.app = std::move(*app);
    manifest.version = std::move(*version);
    manifest.schema = *schema;
    manifest.created_at = *created_at;
    manifest.vault = vault->get<bool>();
    manifest.counts = {*collections, *requests, *environments, *history, *cookies};
    return manifest;
}

std::optional<Sealed> read_sealed(std::string_view text)
{
    auto parsed = parse_json(text);
    if (parsed.is_error() || !parsed.value().is_object())
        return std::nullopt;
    const Json& object = parsed.value();
    auto kdf = read_string(object, "kdf");
    auto rounds = read_i64(object, "rounds");
    auto salt = read_string(object, "salt");
    auto cipher = read_string(object, "cipher");
    auto nonce = read_string(object, "nonce");
    auto data = read_string(object, "data");
    if (!kdf || !rounds || !salt || !cipher || !nonce || !data || *rounds < 0 ||
        *rounds > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return Sealed {std::move(*kdf), static_cast<std::uint32_t>(*rounds), std::move(*salt), std::move(*cipher),
        std::move(*nonce), std::move(*data)};
}

} // namespace lk::backup
