/*
 * Holds the updater's shared state: the configuration, the current status and the one downloaded
 * update waiting to be installed. Status and download have separate locks, and a poisoned lock is
 * answered with a fallback or a failure value.
 */
#include "updater/updates.h"

namespace lk::updater {

static void remove_quietly(const std::filesystem::path& file)
{
    std::error_code error;
    std::filesystem::remove(file, error);
}

Updates::Updates(UpdaterConfig config) : m_config(std::move(config))
{
    // Nothing of the updater is kept between runs: leftovers of an earlier one go.
    std::error_code error;
    // If the folder cannot be opened, the error code makes this an empty range and start-up goes
    // on.
    for (const auto& entry : std::filesystem::directory_iterator(m_config.download_dir, error)) {
        if (entry.path().extension() == ".update")
            remove_quietly(entry.path());
    }
}

UpdateStatus Updates::read_status() const
{
    auto status = m_status.lock();
    return status ? **status : UpdateStatus::idle();
}

bool Updates::store_status(UpdateStatus status)
{
    auto held = m_status.lock();
    if (!held)
        return false;
    **held = std::move(status);
    return true;
}

void Updates::put_downloaded(DownloadedUpdate update)
{
    std::optional<std::filesystem::path> dropped;
    {
        auto slot = m_downloaded.lock();
        if (!slot) {
            // With a poisoned lock the update could not be taken out later, so its file is
            // deleted.
            dropped = update.file;
        } else {
            auto& downloaded = **slot;
            // The same path means the file is still in use, as when a failed installation puts its
            // update back; deleting it would lose the download.
            if (downloaded && downloaded->file != update.file)
                dropped = downloaded->file;
            downloaded = std::move(update);
        }
    }
    if (dropped)
        remove_quietly(*dropped);
}

Updates::Take Updates::take_downloaded(std::optional<DownloadedUpdate>& out)
{
    auto slot = m_downloaded.lock();
    if (!slot)
        return Take::Poisoned;
    auto& downloaded = **slot;
    if (!downloaded)
        return Take::Empty;
    out = std::move(downloaded);
    // A moved-from optional still holds a value, so without the reset the next call would return
    // an emptied update.
    downloaded.reset();
    return Take::Taken;
}

void Updates::poison_status() { m_status.poison(); }

void Updates::poison_downloaded() { m_downloaded.poison(); }

} // namespace lk::updater
