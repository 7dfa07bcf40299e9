#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "shell/gtk/shell_context.h"
#include "shell/shell.h"

typedef struct _GtkWindow GtkWindow;

namespace lk::dispatch {
class App;
}

namespace lk::shell::gtk {

// The desktop shell on GTK 3 and WebKitGTK: the window "main" with its web view,
// the page served from memory, the bridge between the page and the core, the
// shell's own page commands within their permissions, native alert and confirm
// boxes, file dialogs, the clipboard, window-state persistence and zoom.
// Main thread only, except what `Shell` says may be used from any thread.
class GtkShell final : public Shell {
public:
    struct Options {
        // Lets a WebDriver session drive the window; only when started for it.
        bool automation = false;
        // Where ".window-state.json" is kept (the data directory); empty keeps none.
        std::filesystem::path state_folder;
        // The command line the program was started with, for `restart`.
        std::vector<std::string> command_line;
    };

    // Creates the window and its web view; GTK must be initialised.
    static Result<std::unique_ptr<GtkShell>> create(const ShellContext& context, Options options);
    ~GtkShell() override;
    GtkShell(const GtkShell&) = delete;
    GtkShell& operator=(const GtkShell&) = delete;

    // From now on page calls go to this application's dispatcher.
    void attach(dispatch::App& app);
    // Loads the first page into the window and shows it.
    void show();
    // Runs the GTK main loop until the main window is closed.
    void run();

    void emit(std::string_view event, const Json& payload) override;
    ChannelPtr channel(std::uint64_t id) override;
    void post_to_main(std::function<void()> task) override;
    VoidResult install_menu(Lang lang) override;
    bool set_main_zoom(double zoom) override;
    void restart() override;
    void copy_text(std::string text) override;

    // The window labelled "main"; none once it was closed.
    GtkWindow* main_window() const;
    // The main web view's zoom factor; 0 once the window was closed.
    double main_zoom() const;

    struct Impl;

private:
    explicit GtkShell(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m;
};

} // namespace lk::shell::gtk
