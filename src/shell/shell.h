#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "support/json.h"
#include "support/message.h"
#include "support/result.h"

namespace lk::shell {

// The messages of one call's channel, delivered to the page in order, once each.
// Thread-safe: any thread may send.
class Channel {
public:
    virtual ~Channel() = default;
    virtual void send(const Json& message) = 0;
};

using ChannelPtr = std::shared_ptr<Channel>;

// What the core needs of the desktop window. The GTK implementation drives the
// real window; the recording one lets every command run in tests without it.
// Thread-safety: `emit`, `post_to_main` and channels may be used from any thread;
// the rest only on the main thread.
class Shell {
public:
    virtual ~Shell() = default;

    // An event with its payload to the window "main".
    virtual void emit(std::string_view event, const Json& payload) = 0;
    // The channel the page passed as an argument, by its id.
    virtual ChannelPtr channel(std::uint64_t id) = 0;
    // Runs the task on the main thread soon.
    virtual void post_to_main(std::function<void()> task) = 0;
    // Builds the native menu in the language and installs it as the application menu.
    virtual VoidResult install_menu(Lang lang) = 0;
    // Sets the zoom factor of the main window's web view; false when there is no main window.
    virtual bool set_main_zoom(double zoom) = 0;
    // Ends the event loop and starts this same executable anew (a restore, an
    // installed update). Any thread may call it; in the real shell it does not return.
    virtual void restart() = 0;
    // Puts the text on the system clipboard. Any thread may call it.
    virtual void copy_text(std::string text) = 0;
};

} // namespace lk::shell
