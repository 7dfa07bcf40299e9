/*
 * Keeps secrets in the desktop keyring through libsecret, one item per id. Each operation first
 * runs require_open_keyring, which turns a missing or locked keyring into an error, and only then
 * makes its own blocking call. Library errors are collected in an ErrorOwner and come back as
 * AppError.
 */
#include "platform/credential_store.h"

#include <cstdlib>
#include <memory>

#include <libsecret/secret.h>

namespace lk::platform {

namespace {

// Stored items are found by this attribute name, so changing it would hide the existing ones.
constexpr const char* id_attribute = "id";

// Owns the GError that a library call may set through &error. The pointer must be null before each
// call, so one owner can serve several calls only while they succeed. failure() copies the message
// before the destructor frees it.
struct ErrorOwner {
    GError* error = nullptr;
    ~ErrorOwner()
    {
        if (error)
            g_error_free(error);
    }
    AppError failure(std::string_view what) const
    {
        return AppError::io(std::string(what) + ": " + (error ? error->message : "unknown error"));
    }
};

// A password as libsecret hands it out, wiped when freed.
struct SecretTextDeleter {
    void operator()(gchar* text) const { secret_password_free(text); }
};
using SecretText = std::unique_ptr<gchar, SecretTextDeleter>;

// The default collection must exist and be open: nothing here may raise a
// prompt, which would hold the caller until someone answers it. Without a
// session bus address no bus is started just for this either.
VoidResult require_open_keyring()
{
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus)
        return AppError::io("No keyring: there is no session bus");
    ErrorOwner owner;
    g_autoptr(SecretService) service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &owner.error);
    if (!service)
        return owner.failure("No keyring answers");
    g_autoptr(SecretCollection) collection = secret_collection_for_alias_sync(
        service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &owner.error);
    // A null collection without an error means that the default alias points to nothing, which
    // gets its own message.
    if (!collection)
        return owner.error ? owner.failure("No keyring answers")
                           : AppError::io("The keyring has no default collection");
    if (secret_collection_get_locked(collection))
        return AppError::io("The keyring is locked");
    return {};
}

class SecretServiceStore final : public CredentialStore {
public:
    explicit SecretServiceStore(std::string application_id) : m_name(std::move(application_id) + ".Secret")
    {
        m_schema.name = m_name.c_str();
        // With no flags set, libsecret also matches the schema name, so items stored under another
        // application id are not found.
        m_schema.flags = SECRET_SCHEMA_NONE;
        m_schema.attributes[0] = {id_attribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
        // The null name ends the attribute list.
        m_schema.attributes[1] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
    }

    VoidResult store(std::string_view id, std::string_view label, std::string_view secret) override
    {
        TRY(require_open_keyring());
        ErrorOwner owner;
        std::string id_text(id), label_text(label), secret_text(secret);
        // Storing under an id that already exists updates that item. The final nullptr ends the
        // variadic attribute list and must stay in every such call.
        if (!secret_password_store_sync(&m_schema, SECRET_COLLECTION_DEFAULT, label_text.c_str(), secret_text.c_str(),
                nullptr, &owner.error, id_attribute, id_text.c_str(), nullptr))
            return owner.failure("The keyring did not keep the secret");
        return {};
    }

    Result<std::optional<std::string>> lookup(std::string_view id) override
    {
        TRY(require_open_keyring());
        ErrorOwner owner;
        std::string id_text(id);
        SecretText secret(
            secret_password_lookup_sync(&m_schema, nullptr, &owner.error, id_attribute, id_text.c_str(), nullptr));
        // A null result can mean failure or no such item, so the error is checked first. An
        // unknown id then gives an empty optional, not an error.
        if (owner.error)
            return owner.failure("The keyring cannot be read");
        if (!secret)
            return std::optional<std::string>();
        return std::optional<std::string>(secret.get());
    }

    VoidResult remove(std::string_view id) override
    {
        TRY(require_open_keyring());
        ErrorOwner owner;
        std::string id_text(id);
        secret_password_clear_sync(&m_schema, nullptr, &owner.error, id_attribute, id_text.c_str(), nullptr);
        // The call also returns false when nothing matched, so only the error decides: removing an
        // unknown id succeeds.
        if (owner.error)
            return owner.failure("The keyring did not remove the secret");
        return {};
    }

private:
    // m_schema.name points into this string, so it must not change after construction, and the
    // object must not be copied or moved.
    std::string m_name;
    SecretSchema m_schema {};
};

} // namespace

// Creating the store does not contact the keyring; a missing one is reported by the first
// operation.
std::unique_ptr<CredentialStore> make_secret_service_store(std::string application_id)
{
    return std::make_unique<SecretServiceStore>(std::move(application_id));
}

} // namespace lk::platform
