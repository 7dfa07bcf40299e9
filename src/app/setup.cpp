/*
 * Prepares what the commands need before the page may call them: it claims the data directory,
 * opens the database, reads language and zoom from the stored settings, then fills app.states().
 * run_app posts it to the main loop and shows the window only when it succeeds. A step wrapped in
 * TRY ends the start at once, and run_app then offers a restore or another folder.
 */
#include "app/setup.h"

#include "app/base/data_dir.h"
#include "app/instance_lock.h"
#include "app/private_files.h"
#include "app/startup_settings.h"
#include "backup/backup_archive.h"
#include "backup/temp_copy.h"
#include "db/database.h"
#include "db/kv.h"
#include "http/http_state.h"
#include "i18n/language.h"
#include "importers/pending_imports.h"
#include "load/load_runs.h"
#include "mock/mock_servers.h"
#include "network/network_settings.h"
#include "notify/notifications.h"
#include "platform/credential_store.h"
#include "postman_api/import_cancel.h"
#include "updater/updates.h"
#include "visualize/pages.h"
#include "vault/vault_seal.h"
#include "websocket/sockets.h"

namespace lk::app {

// Any failure reads as no settings: a poisoned lock, a failed query, no entry.
static std::optional<std::string> read_settings(db::Db& db)
{
    auto value = db.with_connection([](db::Connection& connection) { return db::read_kv(connection, "settings"); });
    if (value.is_error())
        return std::nullopt;
    return value.release_value();
}

VoidResult setup_app(dispatch::App& app)
{
    auto dir = find_data_dir();
    if (!dir)
        return AppError::io("The data directory cannot be determined: neither LARKSPIRE_DATA_DIR nor HOME is set");
    TRY(create_private_dirs(*dir));
    // Held in a local until the states take it over, so an early return releases it.
    // restore_at_start claims the same directory from this same process after a failed start, and
    // would be refused if this lock were still held.
    auto lock = TRY(InstanceLock::acquire(*dir));
    TRY(make_data_files_private(*dir));
    // What a crash left: temporary copies of the database and unfinished archives.
    backup::remove_stale_temp_copies();
    // Runs under the lock, so an archive that another running program is still writing here is not
    // mistaken for a leftover.
    backup::remove_stale_parts(*dir / "Backups");
    auto db = TRY(db::open_database((*dir / "larkspire.db").string()));

    auto settings = read_settings(*db);
    // Only a view into settings, which must stay alive and unchanged until saved_zoom has read it.
    std::optional<std::string_view> settings_text;
    if (settings)
        settings_text = *settings;
    Lang lang = settings_language(settings_text);

    TRY(app.shell().install_menu(lang));

    auto zoom = saved_zoom(settings_text);
    if (zoom.apply)
        (void)app.shell().set_main_zoom(zoom.zoom); // a failed zoom never fails the start

    auto& states = app.states();
    // In the start-up order: Language, Mcp, Db, HttpState, Updates, ImportCancel,
    // PendingImports, Pages, Sockets, MockServers, NetworkState, LoadRuns,
    // CloudSession, CloudRuntime.
    states.manage(std::make_shared<Language>(lang));
    // The state table shares ownership of the database; run_app finds it there after the main loop
    // ends and shrinks its log.
    states.manage(db);
    states.manage(std::make_shared<http::HttpState>());
    states.manage(std::make_shared<updater::Updates>(updater::default_updater_config(*dir / "updates")));
    states.manage(std::make_shared<postman_api::ImportCancel>());
    states.manage(std::make_shared<importers::PendingImports>());
    states.manage(std::make_shared<visualize::Pages>());
    states.manage(std::make_shared<mock::MockServers>());
    states.manage(std::make_shared<network::NetworkState>());
    states.manage(std::make_shared<load::LoadRuns>());
    states.manage(std::make_shared<websocket::Sockets>());
    // Our own platform layers, after the listed states.
    states.manage(std::make_shared<notify::Notifications>(application_identifier));
    // One Credentials object serves both the state table and the VaultSeal below.
    auto credentials = std::make_shared<platform::Credentials>(
        platform::make_secret_service_store(application_identifier));
    states.manage(credentials);
    states.manage(std::make_shared<vault::VaultSeal>(credentials, *dir / "vault.key"));
    // From here the claim on the directory lasts as long as the states hold it, beyond the end of
    // this function.
    states.manage(std::make_shared<InstanceLock>(std::move(lock)));
    return {};
}

// run_app prints this to stderr; the failure dialog is built from the bare error, so the prefix
// does not appear there.
std::string setup_failure_text(const AppError& error)
{
    return "Failed to setup app: error encountered during setup hook: " + error.display();
}

} // namespace lk::app
