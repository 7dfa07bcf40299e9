/*
 * Provides the page's commands to read the update status, look for an update and install it. A
 * check that finds a release starts its download as a separate task and returns without waiting
 * for it. The finished file is handed over through the shared Updates state, from which the
 * install command takes it. Status changes are stored there and also emitted to the page as an
 * event.
 */
#include "updater/update_commands.h"

#include "dispatch/app.h"
#include "support/clock.h"
#include "updater/update_check.h"
#include "updater/updates.h"

namespace lk::updater {

using dispatch::CommandContext;
using dispatch::CommandFailure;
using dispatch::CommandResult;

static constexpr const char* status_event = "update-status";

// Stores the status (kept unchanged when the lock is poisoned) and tells the page.
static void set_update_status(dispatch::App& app, Updates& updates, const UpdateStatus& status)
{
    updates.store_status(status);
    app.shell().emit(status_event, status_json(status));
}

// The download task: progress per 5 points, then "ready" or "error".
static void download_update(dispatch::App& app, const std::shared_ptr<Updates>& updates, const UpdateRelease& release)
{
    DownloadProgress progress;
    auto on_chunk = [&](std::size_t length, std::optional<std::uint64_t> total) {
        if (auto percent = progress.on_chunk(length, total))
            set_update_status(app, *updates, UpdateStatus::downloading(release.version, *percent));
    };
    // on_chunk runs during this call and refers to the local progress counter, so it must not be
    // kept beyond it.
    auto file = download_release(updates->config(), release, on_chunk);
    if (file.is_error()) {
        set_update_status(app, *updates, UpdateStatus::error(file.error().message));
        return;
    }
    auto notes = meaningful_notes(release.notes);
    // The file is put in place before "ready" is announced, so that an install requested on that
    // status finds it.
    updates->put_downloaded({release, file.release_value()});
    set_update_status(app, *updates, UpdateStatus::ready(release.version, std::move(notes)));
}

static CommandResult update_status(CommandContext& context)
{
    auto updates = TRY(context.state<Updates>("updates"));
    return status_json(updates->read_status());
}

static CommandResult update_check(CommandContext& context)
{
    auto beta = TRY(context.arg<bool>("beta"));
    auto updates = TRY(context.state<Updates>("updates"));
    auto current = updates->read_status();
    using State = UpdateStatus::State;
    // A check or download under way is not started twice, and a downloaded update is not fetched
    // again; the caller just gets the present status. After an error or an up-to-date answer a new
    // check runs.
    if (current.state == State::Checking || current.state == State::Downloading || current.state == State::Ready)
        return status_json(current);

    auto& app = context.app();
    set_update_status(app, *updates, UpdateStatus::checking());
    auto outcome = app.runtime().run_blocking([&] { return check_for_update(updates->config(), beta); });

    UpdateStatus next;
    if (outcome.is_error()) {
        next = UpdateStatus::error(outcome.error().message);
    } else if (!outcome.value()) {
        next = UpdateStatus::up_to_date(now_unix_ms());
    } else {
        UpdateRelease release = std::move(*outcome.value());
        next = UpdateStatus::downloading(release.version, 0);
        // The task can outlive this command, so it holds its own share of the updates state and
        // its own release. The app is held by reference and must outlive the task.
        app.runtime().spawn([&app, updates, release = std::move(release)] {
            app.runtime().run_blocking([&] { download_update(app, updates, release); });
        });
    }
    set_update_status(app, *updates, next);
    return status_json(next);
}

static CommandResult update_install(CommandContext& context)
{
    auto updates = TRY(context.state<Updates>("updates"));
    std::optional<DownloadedUpdate> downloaded;
    // Taking empties the slot, so a second install request arriving meanwhile gets the "not
    // downloaded" failure instead of working on the same file.
    switch (updates->take_downloaded(downloaded)) {
    case Updates::Take::Poisoned: return CommandFailure::text("The update state is locked");
    case Updates::Take::Empty: return CommandFailure::text("No update has been downloaded yet");
    case Updates::Take::Taken: break;
    }
    // The file may have changed since the download: it is checked again.
    auto verified = verify_release(updates->config(), downloaded->release, downloaded->file);
    // Installation is attempted after a successful check only; otherwise the check's failure is
    // carried on as the result.
    auto installed = verified.ok() ? install_release(updates->config(), downloaded->file) : verified;
    if (installed.is_error()) {
        // Put back so that the user can try again without another download.
        updates->put_downloaded(std::move(*downloaded));
        return CommandFailure::text(installed.error().message);
    }
    context.app().shell().restart();
    return Json();
}

void register_update_commands(dispatch::CommandTable& table)
{
    table.add("update_status", dispatch::RunMode::Quick, {}, update_status);
    // The argument name listed here must match the one update_check reads.
    table.add("update_check", dispatch::RunMode::Task, {"beta"}, update_check);
    table.add("update_install", dispatch::RunMode::Task, {}, update_install);
}

} // namespace lk::updater
