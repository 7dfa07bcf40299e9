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
    for (const auto& entry : std::filesystem::directory_iterator(m_config.download_dir, error)) {
        if (entry.path().extension() == ".update")
            remove_quietly(entry.path());
    }
}

UpdateStatus Updates::read_status() const
{
    std::lock_guard lock(m_status_mutex);
    return m_status_poisoned ? UpdateStatus::idle() : m_status;
}

bool Updates::store_status(UpdateStatus status)
{
    std::lock_guard lock(m_status_mutex);
    if (m_status_poisoned)
        return false;
    m_status = std::move(status);
    return true;
}

void Updates::put_downloaded(DownloadedUpdate update)
{
    std::optional<std::filesystem::path> dropped;
    {
        std::lock_guard lock(m_downloaded_mutex);
        if (m_downloaded_poisoned) {
            dropped = update.file;
        } else {
            if (m_downloaded && m_downloaded->file != update.file)
                dropped = m_downloaded->file;
            m_downloaded = std::move(update);
        }
    }
    if (dropped)
        remove_quietly(*dropped);
}

Updates::Take Updates::take_downloaded(std::optional<DownloadedUpdate>& out)
{
    std::lock_guard lock(m_downloaded_mutex);
    if (m_downloaded_poisoned)
        return Take::Poisoned;
    if (!m_downloaded)
        return Take::Empty;
    out = std::move(m_downloaded);
    m_downloaded.reset();
    return Take::Taken;
}

void Updates::poison_status()
{
    std::lock_guard lock(m_status_mutex);
    m_status_poisoned = true;
}

void Updates::poison_downloaded()
{
    std::lock_guard lock(m_downloaded_mutex);
    m_downloaded_poisoned = true;
}

} // namespace lk::updater
