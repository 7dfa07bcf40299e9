#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "db/database.h"
#include "dispatch/app.h"
#include "dispatch/dispatcher.h"
#include "shell/recording_shell.h"
#include "testing/temp_dir.h"

namespace lk::testing {

// The outcome of one call through the real dispatcher.
struct CallOutcome {
    bool found = true;
    bool ok = false;
    Json value; // the success value (JSON answers)
    std::vector<std::uint8_t> bytes; // the success value (bytes answers)
    Json failure; // the failure value
    std::string failure_text() const { return failure.is_string() ? failure.get<std::string>() : failure.dump(); }
};

// The whole command table, a recording shell and a runtime over a database
// file in a temporary folder. States are registered as the start-up does.
class TestApp {
public:
    enum class Setup { Full, StatesOnly };
    explicit TestApp(Setup setup = Setup::Full);
    ~TestApp();

    dispatch::App& app() { return *m_app; }
    shell::RecordingShell& shell() { return m_shell; }
    db::DbHandle db() { return m_app->states().find<db::Db>(); }
    const TempDir& dir() const { return m_dir; }

    // Dispatches and waits for the one reply (at most 30 s).
    CallOutcome call(const std::string& name, Json args = Json::object());
    CallOutcome call_bytes(const std::string& name, std::vector<std::uint8_t> payload);

private:
    CallOutcome call_payload(const std::string& name, dispatch::Payload payload);

    TempDir m_dir;
    shell::RecordingShell m_shell;
    std::unique_ptr<dispatch::Runtime> m_runtime;
    std::unique_ptr<dispatch::App> m_app;
};

} // namespace lk::testing
