#pragma once

#include <filesystem>
#include <optional>

#include "support/guarded.h"
#include "updater/self_update.h"
#include "updater/update_status.h"
#include "updater/updater_config.h"

namespace lk::updater {

// A downloaded, verified release waiting for installation.
struct DownloadedUpdate {
    UpdateRelease release;
    std::filesystem::path file;
};

// The updater's managed state: the status the page shows and the slot of the
// downloaded release, each behind its own lock; the two are never held together.
// A poisoned status reads as idle and keeps its value; a poisoned slot keeps nothing.
class Updates {
public:
    explicit Updates(UpdaterConfig config);

    const UpdaterConfig& config() const { return m_config; }

    UpdateStatus read_status() const;
    // Answers whether the value was stored.
    bool store_status(UpdateStatus status);

    // Puts the release in the slot; a release it replaces loses its file.
    // With a poisoned slot the release and its file are dropped instead.
    void put_downloaded(DownloadedUpdate update);
    enum class Take { Taken, Empty, Poisoned };
    Take take_downloaded(std::optional<DownloadedUpdate>& out);

    // Marks a lock poisoned, as when a holder failed while holding it.
    void poison_status();
    void poison_downloaded();

private:
    UpdaterConfig m_config;
    Guarded<UpdateStatus> m_status;
    Guarded<std::optional<DownloadedUpdate>> m_downloaded;
};

} // namespace lk::updater
