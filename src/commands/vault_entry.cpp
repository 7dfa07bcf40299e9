/*
 * Turns the page's vault document into its stored form and back, using the shared `VaultSeal`.
 * Sealing and opening go through `run_blocking`. `seal_vault_entry` leaves storing the text to its
 * caller, while `read_vault_entry` seals a document found in the clear through it and writes the
 * result back itself.
 */
#include "commands/vault_entry.h"

#include <cstdio>

#include "db/database.h"
#include "db/kv.h"
#include "dispatch/app.h"
#include "i18n/language.h"
#include "vault/vault_seal.h"

namespace lk::commands {

using dispatch::ArgResult;
using dispatch::CommandContext;

namespace {

constexpr std::string_view vault_key = "vault";

constexpr Message kVaultKeyInFile {
    "No keyring answers, so the vault's key is kept in the file {file}, readable only by you. "
    "Start the desktop's keyring (Secret Service) to keep it there instead. ({detail})",
    "Связка ключей не отвечает, поэтому ключ хранилища секретов лежит в файле {file}, доступном только вам. "
    "Запустите связку ключей рабочего стола (Secret Service), чтобы хранить его там. ({detail})"};

// Told as the event "keyring-unavailable" and on stderr.
void tell_key_in_file(CommandContext& context, const vault::VaultSeal& seal, const std::string& detail)
{
    // English stays in use when no `Language` state is registered.
    Lang lang = Lang::En;
    if (auto language = context.app().states().find<Language>())
        lang = language->current();
    auto text = fill_placeholders(kVaultKeyInFile.in(lang), {{"file", seal.key_file().string()}, {"detail", detail}});
    std::fprintf(stderr, "%s\n", text.c_str());
    context.app().shell().emit("keyring-unavailable", Json {{"message", text}});
}

} // namespace

ArgResult<std::string> seal_vault_entry(
    CommandContext& context, const std::string& plain, const std::optional<std::string>& previous)
{
    auto seal = TRY(context.state<vault::VaultSeal>("vaultSeal"));
    auto sealed = TRY(context.app().runtime().run_blocking([&] { return seal->seal(plain, previous); }));
    // The sealing has succeeded by now, so a missing keyring is told as a notice and not returned
    // as an error.
    if (sealed.keyring_missing)
        tell_key_in_file(context, *seal, *sealed.keyring_missing);
    return std::move(sealed.text);
}

ArgResult<std::string> read_vault_entry(CommandContext& context, std::string stored)
{
    auto seal = TRY(context.state<vault::VaultSeal>("vaultSeal"));
    if (vault::VaultSeal::is_sealed(stored))
        return TRY(context.app().runtime().run_blocking([&] { return seal->open(stored); }));
    // Kept in the clear by an older version: sealed now, and read as it was either way.
    auto sealed = seal_vault_entry(context, stored, std::nullopt);
    // A failed sealing is not passed on: the document can still be answered, its row stays as it
    // is, and the next read tries again. The result of the write below is dropped for the same
    // reason.
    if (sealed.ok()) {
        auto db = TRY(context.state<db::Db>("db"));
        // Only over the same text: a write of the page meanwhile stays.
        (void)db->with_connection([&](db::Connection& connection) -> VoidResult {
            // The sealing ran outside this hold of the lock, so the row may have changed since
            // `stored` was read. Comparing and writing under one hold keeps other users of the
            // `Db` from getting in between.
            auto now = TRY(db::read_kv(connection, vault_key));
            if (now != stored)
                return {};
            return db::write_kv(connection, vault_key, sealed.value());
        });
    }
    return stored;
}

} // namespace lk::commands
