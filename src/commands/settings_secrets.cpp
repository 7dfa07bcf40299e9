/*
 * Moves secrets between the settings document and the credential store. Both directions parse the
 * text, collect pointers to the secret places and rewrite those values inside the parsed tree.
 * Sealing also reads the previous document, because the place of a secret decides which store id
 * it keeps. Opening follows the references back, and a failed lookup does not stop it.
 */
#include "commands/settings_secrets.h"

#include <functional>
#include <map>
#include <vector>

#include "support/json.h"
#include "support/uuid.h"

namespace lk::commands {

namespace {

constexpr const char* reference_key = "keyring";

// One place of a secret in the document, named by its path ("proxy.password").
struct Slot {
    // The place is the key that links a secret to its reference in the previous document. The
    // pointer leads into the parsed tree, so the tree must outlive the slot and must not gain or
    // lose elements meanwhile.
    std::string place;
    Json* value;
};

void add_slot(std::vector<Slot>& slots, Json& holder, const char* key, std::string place)
{
    if (!holder.is_object())
        return;
    auto it = holder.find(key);
    if (it != holder.end())
        slots.push_back({std::move(place), &*it});
}

// The document must be an object, which object_of ensures for its callers. Two certificates of
// which only the second has a passphrase give the single place "clientCerts.1.passphrase": the
// index counts certificates, not secrets.
std::vector<Slot> secret_slots(Json& document)
{
    std::vector<Slot> slots;
    if (auto proxy = document.find("proxy"); proxy != document.end())
        add_slot(slots, *proxy, "password", "proxy.password");
    if (auto certs = document.find("clientCerts"); certs != document.end() && certs->is_array()) {
        for (std::size_t i = 0; i < certs->size(); ++i)
            add_slot(slots, (*certs)[i], "passphrase", "clientCerts." + std::to_string(i) + ".passphrase");
    }
    return slots;
}

// The object must have exactly one key, so an object that merely contains the reference key among
// others is not taken for a reference.
std::optional<std::string> reference_of(const Json& value)
{
    if (!value.is_object() || value.size() != 1)
        return std::nullopt;
    auto it = value.find(reference_key);
    if (it == value.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

std::optional<Json> object_of(std::string_view text)
{
    auto parsed = parse_json(text);
    if (parsed.is_error() || !parsed.value().is_object())
        return std::nullopt;
    return parsed.release_value();
}

// The references of a stored document by place.
std::map<std::string, std::string> references_in(const std::optional<std::string>& stored)
{
    std::map<std::string, std::string> found;
    if (!stored)
        return found;
    auto document = object_of(*stored);
    if (!document)
        return found;
    for (auto& slot : secret_slots(*document)) {
        if (auto id = reference_of(*slot.value))
            found.emplace(slot.place, *id);
    }
    return found;
}

} // namespace

SealedSettings seal_settings_secrets(
    std::string_view text, const std::optional<std::string>& previous, platform::CredentialStore& store)
{
    auto old_references = references_in(previous);
    auto document = object_of(text);
    std::vector<std::string> stored_now;
    std::map<std::string, std::string> kept;
    bool changed = false;
    if (document) {
        for (auto& slot : secret_slots(*document)) {
            // The type test has to come first, because get_ref on a value that is not a string
            // throws. Places skipped here do not enter `kept`.
            if (!slot.value->is_string() || slot.value->get_ref<const std::string&>().empty())
                continue;
            auto old = old_references.find(slot.place);
            std::string id = old != old_references.end() ? old->second : new_uuid_v4();
            auto done = store.store(id, "Larkspire: " + slot.place, slot.value->get_ref<const std::string&>());
            if (done.is_error()) {
                // Only ids created during this call are undone, since no document refers to them
                // yet. The answer uses the original text because earlier slots of the parsed tree
                // may already hold references.
                for (const auto& made : stored_now)
                    (void)store.remove(made);
                return SealedSettings {std::string(text), true, done.error().display()};
            }
            if (old == old_references.end())
                stored_now.push_back(id);
            kept.emplace(slot.place, id);
            *slot.value = Json {{reference_key, id}};
            changed = true;
        }
    }
    // Secrets the page removed or emptied go from the store as well.
    for (const auto& [place, id] : old_references) {
        if (!kept.contains(place))
            (void)store.remove(id);
    }
    // Text without a sealed secret is returned byte for byte, not parsed and written again.
    return SealedSettings {changed ? write_json(*document) : std::string(text), false, {}};
}

OpenedSettings open_settings_secrets(std::string_view stored, platform::CredentialStore& store)
{
    OpenedSettings opened {std::string(stored), false, {}};
    auto document = object_of(stored);
    if (!document)
        return opened;
    bool changed = false;
    for (auto& slot : secret_slots(*document)) {
        auto id = reference_of(*slot.value);
        if (!id)
            continue;
        auto secret = store.lookup(*id);
        // A failed lookup and a successful one without a value both count as missing. The loop
        // goes on, so with several losses `failure` describes the last one.
        if (secret.is_error() || !secret.value()) {
            opened.missing = true;
            opened.failure = secret.is_error() ? secret.error().display() : "The keyring holds no secret " + *id;
        }
        *slot.value = secret.is_error() ? std::string() : secret.value().value_or("");
        changed = true;
    }
    if (changed)
        opened.text = write_json(*document);
    return opened;
}

} // namespace lk::commands
