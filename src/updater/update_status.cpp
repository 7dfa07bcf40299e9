#include "updater/update_status.h"

namespace lk::updater {

Json status_json(const UpdateStatus& status)
{
    using State = UpdateStatus::State;
    Json out = Json::object();
    switch (status.state) {
    case State::Disabled: out["state"] = "disabled"; break;
    case State::Idle: out["state"] = "idle"; break;
    case State::Checking: out["state"] = "checking"; break;
    case State::UpToDate:
        out["state"] = "upToDate";
        out["checkedAt"] = status.checked_at;
        break;
    case State::Downloading:
        out["state"] = "downloading";
        out["version"] = status.version;
        out["percent"] = status.percent ? Json(*status.percent) : Json();
        break;
    case State::Ready:
        out["state"] = "ready";
        out["version"] = status.version;
        out["notes"] = status.notes ? Json(*status.notes) : Json();
        break;
    case State::Error:
        out["state"] = "error";
        out["message"] = status.message;
        break;
    }
    return out;
}

} // namespace lk::updater
