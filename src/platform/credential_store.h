#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "support/result.h"

namespace lk::platform {

// Secrets kept outside the program's own files, each under an id of ours.
// Every failure (no keyring running, a locked one) is an error value whose
// text says why; callers decide how to go on without the store.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    // Stores or replaces the secret; the label is what a keyring manager shows.
    virtual VoidResult store(std::string_view id, std::string_view label, std::string_view secret) = 0;
    // None when nothing is stored under the id.
    virtual Result<std::optional<std::string>> lookup(std::string_view id) = 0;
    // Removing what is not there succeeds.
    virtual VoidResult remove(std::string_view id) = 0;
};

// The desktop's Secret Service (GNOME Keyring, KWallet...) through libsecret,
// items of the schema "<application id>.Secret" in the default collection.
// Calls block on D-Bus: run them off the window's thread.
std::unique_ptr<CredentialStore> make_secret_service_store(std::string application_id);

} // namespace lk::platform

namespace lk::platform {

// The managed state that holds the program's credential store. Thread-safe:
// the store's own calls are, and the notice flag is atomic.
class Credentials {
public:
    explicit Credentials(std::unique_ptr<CredentialStore> store) : m_store(std::move(store)) { }

    CredentialStore& store() { return *m_store; }
    // True only the first time: the notice that secrets stay in the clear is given once.
    bool first_fallback() { return !m_fallback_told.exchange(true); }

private:
    std::unique_ptr<CredentialStore> m_store;
    std::atomic<bool> m_fallback_told {false};
};

} // namespace lk::platform
