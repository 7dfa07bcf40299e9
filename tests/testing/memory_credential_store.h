/*
 * Keeps secrets in a map by id, so that tests can run code that needs a `CredentialStore` and look
 * at `items` directly. While `failing` is set, each operation returns the same error before it
 * touches the map, so earlier entries survive the simulated outage.
 */
#pragma once

#include <map>
#include <string>

#include "platform/credential_store.h"

namespace lk::testing {

// A credential store in memory behind the same interface, which can be made to fail.
class MemoryCredentialStore final : public platform::CredentialStore {
public:
    std::map<std::string, std::string> items;
    bool failing = false;

    VoidResult store(std::string_view id, std::string_view, std::string_view secret) override
    {
        if (failing)
            return AppError::io("No keyring answers");
        // Storing an id again replaces its secret.
        items[std::string(id)] = std::string(secret);
        return {};
    }
    Result<std::optional<std::string>> lookup(std::string_view id) override
    {
        if (failing)
            return AppError::io("No keyring answers");
        // A missing id is a success with an empty optional, not an error.
        auto it = items.find(std::string(id));
        return it == items.end() ? std::optional<std::string>() : std::optional<std::string>(it->second);
    }
    VoidResult remove(std::string_view id) override
    {
        if (failing)
            return AppError::io("No keyring answers");
        items.erase(std::string(id));
        return {};
    }
};

} // namespace lk::testing
