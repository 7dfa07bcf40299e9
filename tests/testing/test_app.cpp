/*
 * Builds a dispatcher environment for tests and turns the callback reply of a command into a value
 * the caller can read. Both public calls wrap their arguments in a payload and go through
 * `call_payload`, which blocks on a future until the reply arrives. Teardown has an order: the
 * sockets close, the runtime joins, and then the app is freed.
 */
#include "testing/test_app.h"

#include <cstdlib>
#include <stdexcept>

#include "app/command_registry.h"
#include "app/setup.h"
#include "websocket/sockets.h"

namespace lk::testing {

TestApp::TestApp(Setup setup)
{
    m_runtime = std::make_unique<dispatch::Runtime>(4, 4);
    m_app = std::make_unique<dispatch::App>(m_shell, *m_runtime, app::build_command_table());
    // The variable is set before `setup_app` runs, so that the set-up works in this fixture's
    // folder. The last argument, 1, overwrites a value left by an earlier fixture.
    if (setup == Setup::Full) {
        ::setenv("LARKSPIRE_DATA_DIR", m_dir.path().c_str(), 1);
        auto result = app::setup_app(*m_app);
        if (result.is_error())
            throw std::runtime_error(app::setup_failure_text(result.error()));
    }
}

TestApp::~TestApp()
{
    // As the program does at its end: open sockets close before the runtime stops.
    if (auto sockets = m_app->states().find<websocket::Sockets>())
        sockets->close_all(1001, std::chrono::seconds(30));
    m_runtime->join();
    m_app.reset();
}

CallOutcome TestApp::call(const std::string& name, Json args) { return call_payload(name, std::move(args)); }

CallOutcome TestApp::call_bytes(const std::string& name, std::vector<std::uint8_t> payload)
{
    return call_payload(name, std::move(payload));
}

CallOutcome TestApp::call_payload(const std::string& name, dispatch::Payload payload)
{
    // Shared with the reply callback: a reply that comes after the time limit below still finds a
    // live promise to set.
    auto promise = std::make_shared<std::promise<dispatch::CommandResult>>();
    auto future = promise->get_future();
    bool found = dispatch::dispatch(*m_app,
        dispatch::Call {name, std::move(payload),
            [promise](dispatch::CommandResult result) { promise->set_value(std::move(result)); }});
    CallOutcome outcome;
    if (!found) {
        outcome.found = false;
        outcome.failure = dispatch::command_not_found_text(name);
        return outcome;
    }
    if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
        throw std::runtime_error("no reply from " + name);
    auto result = future.get();
    outcome.ok = result.ok();
    if (result.ok()) {
        // A success fills either `bytes` or `value`; the other keeps its default.
        if (result.value().is_bytes())
            outcome.bytes = result.value().bytes();
        else
            outcome.value = result.value().json();
    } else {
        outcome.failure = result.error().value();
    }
    return outcome;
}

} // namespace lk::testing
