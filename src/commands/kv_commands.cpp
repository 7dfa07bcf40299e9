/*
 * Reads and writes the page's key-value entries. Most keys pass through unchanged, but "settings"
 * and "vault" are opened on the way out and sealed on the way in, so the page works with readable
 * text while the database holds the sealed form. Keyring trouble with the settings does not fail
 * the command: the work goes on and the page is told through an event.
 */
#include "commands/kv_commands.h"

#include <cstdio>

#include "commands/settings_secrets.h"
#include "commands/vault_entry.h"
#include "db/database.h"
#include "db/kv.h"
#include "dispatch/app.h"
#include "i18n/language.h"
#include "platform/credential_store.h"

namespace lk::commands {

using dispatch::CommandContext;
using dispatch::CommandResult;

namespace {

// The page's settings document: its secrets are kept in the credential store.
constexpr std::string_view settings_key = "settings";
// The page's vault: sealed at rest with this computer's key.
constexpr std::string_view vault_key = "vault";

constexpr Message kSecretsInClear {
    "No keyring answers, so the proxy password and the key passphrases stay in Larkspire's database in the clear. "
    "Start the desktop's keyring (Secret Service) to keep them there instead. ({detail})",
    "Связка ключей не отвечает, поэтому пароль прокси и пароли ключей хранятся в базе данных Larkspire в открытом "
    "виде. Запустите связку ключей рабочего стола (Secret Service), чтобы хранить их там. ({detail})"};
constexpr Message kSecretsMissing {
    "A secret of the settings cannot be read from the keyring and is empty: enter it again. ({detail})",
    "Секрет настроек не удалось прочитать из связки ключей, поле пустое: введите его заново. ({detail})"};

// Told once per run, as the event "keyring-unavailable" and on stderr.
void tell_once(
    CommandContext& context, platform::Credentials& credentials, const Message& message, const std::string& detail)
{
    // Both messages depend on this one flag, so once either has been told, the other stays silent
    // for the rest of the run.
    if (!credentials.first_fallback())
        return;
    // The language is looked up with find, so when none is registered the message is still told,
    // in English.
    Lang lang = Lang::En;
    if (auto language = context.app().states().find<Language>())
        lang = language->current();
    auto text = fill_placeholders(message.in(lang), {{"detail", detail}});
    std::fprintf(stderr, "%s\n", text.c_str());
    context.app().shell().emit("keyring-unavailable", Json {{"message", text}});
}

// The connection is held only for the read itself, so the keyring work that follows does not keep
// the database waiting.
Result<std::optional<std::string>> read_value(db::Db& db, const std::string& key)
{
    return db.with_connection([&](db::Connection& connection) { return db::read_kv(connection, key); });
}

CommandResult kv_get(CommandContext& context)
{
    auto key = TRY(context.arg<std::string>("key"));
    auto db = TRY(context.state<db::Db>("db"));
    auto value = TRY(read_value(*db, key));
    if (!value)
        return Json();
    // Unlike the settings, a vault that cannot be opened fails the command through TRY.
    if (key == vault_key)
        return Json(TRY(read_vault_entry(context, std::move(*value))));
    if (key != settings_key)
        return Json(*value);
    auto credentials = TRY(context.state<platform::Credentials>("credentials"));
    // The keyring may take time to answer, so it is asked inside run_blocking.
    auto opened = context.app().runtime().run_blocking(
        [&] { return open_settings_secrets(*value, credentials->store()); });
    // The page still gets its settings when a secret is missing; the failure text fills {detail}
    // in the message.
    if (opened.missing)
        tell_once(context, *credentials, kSecretsMissing, opened.failure);
    return Json(std::move(opened.text));
}

CommandResult kv_set(CommandContext& context)
{
    auto key = TRY(context.arg<std::string>("key"));
    auto value = TRY(context.arg<std::string>("value"));
    auto db = TRY(context.state<db::Db>("db"));
    if (key == settings_key) {
        auto credentials = TRY(context.state<platform::Credentials>("credentials"));
        // Fetched before the write below replaces it, because sealing works from the new text and
        // the stored one together. On a first save there is no stored text and none is passed.
        auto previous = TRY(read_value(*db, key));
        auto sealed = context.app().runtime().run_blocking(
            [&] { return seal_settings_secrets(value, previous, credentials->store()); });
        if (sealed.kept_in_clear)
            tell_once(context, *credentials, kSecretsInClear, sealed.failure);
        // From here on value holds what is to be stored, so the single write at the end serves the
        // settings, the vault and plain keys alike.
        value = std::move(sealed.text);
    }
    // If sealing fails, TRY returns before the write and the stored vault stays as it was.
    if (key == vault_key)
        value = TRY(seal_vault_entry(context, value, TRY(read_value(*db, key))));
    TRY(db->with_connection([&](db::Connection& connection) { return db::write_kv(connection, key, value); }));
    return Json();
}

} // namespace

void register_kv_commands(dispatch::CommandTable& table)
{
    table.add("kv_get", dispatch::RunMode::Task, {"key"}, kv_get);
    table.add("kv_set", dispatch::RunMode::Task, {"key", "value"}, kv_set);
}

} // namespace lk::commands
