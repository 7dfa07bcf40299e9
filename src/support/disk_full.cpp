/*
 * Recognises a full disk by a case-sensitive search of the error's detail text.
 */
#include "support/disk_full.h"

namespace lk {

bool is_disk_full(const AppError& error)
{
    const auto& detail = error.detail();
    return detail.find("disk is full") != std::string::npos || detail.find("No space left") != std::string::npos;
}

} // namespace lk
