#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/credential_store.h"

namespace lk::commands {

// The secrets of the page's settings document ("proxy"."password" and each
// "clientCerts"[i]."passphrase") live in the credential store; the stored
// document keeps a reference {"keyring": "<id>"} in their place.

struct SealedSettings {
    std::string text; // the document to store
    bool kept_in_clear = false; // the store failed: the secrets stay as given
    std::string failure; // why, when they did
};

// The document to store for the page's text. References of the previous
// document are reused at the same place, and those no longer needed removed.
// A text that is not a JSON object, or holds no secret, is kept as it is.
SealedSettings seal_settings_secrets(
    std::string_view text, const std::optional<std::string>& previous, platform::CredentialStore& store);

struct OpenedSettings {
    std::string text; // the document as the page wrote it
    bool missing = false; // a secret could not be read back and reads as empty
    std::string failure;
};

// The page's document again: every reference replaced by its secret.
OpenedSettings open_settings_secrets(std::string_view stored, platform::CredentialStore& store);

} // namespace lk::commands
