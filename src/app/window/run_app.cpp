#include "app/window/run_app.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtk/gtk.h>

#include "app/command_registry.h"
#include "app/base/data_dir.h"
#include "app/setup.h"
#include "app/start_restore.h"
#include "app/startup_failure.h"
#include "app/window/startup_failure_dialog.h"
#include "db/database.h"
#include "dispatch/app.h"
#include "shell/gtk/automation_commands.h"
#include "shell/gtk/gtk_shell.h"
#include "websocket/sockets.h"

namespace lk::app {

namespace {

constexpr std::size_t context_stack_size = 8 * 1024 * 1024;
constexpr const char* automation_flag = "--automation";

struct ContextBuild {
    std::optional<shell::gtk::ShellContext> context;
};

void* build_context(void* data)
{
    auto* build = static_cast<ContextBuild*>(data);
    try {
        build->context.emplace(shell::gtk::build_shell_context());
    } catch (const std::exception&) {
        build->context.reset();
    }
    return nullptr;
}

// The shell's context is built on a thread of its own with an 8 MiB stack,
// joined at once.
shell::gtk::ShellContext build_context_on_large_stack()
{
    ContextBuild build;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, context_stack_size);
    pthread_t thread;
    int started = pthread_create(&thread, &attributes, build_context, &build);
    pthread_attr_destroy(&attributes);
    if (started != 0) {
        std::fputs("unable to create thread with 8MiB stack\n", stderr);
        std::exit(101);
    }
    pthread_join(thread, nullptr);
    if (!build.context) {
        std::fputs("failed to create the generated context\n", stderr);
        std::exit(101);
    }
    return std::move(*build.context);
}

bool has_flag(int argc, char** argv, const char* flag)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], flag) == 0)
            return true;
    }
    return false;
}

void raise_open_file_limit()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

[[noreturn]] void fail_to_run(const std::string& error)
{
    std::fprintf(stderr, "error while running Larkspire: %s\n", error.c_str());
    std::exit(1);
}

// The program anew in this process, on the given data folder or on the same one.
[[noreturn]] void start_again(const std::vector<std::string>& args, const std::optional<std::filesystem::path>& folder)
{
    if (folder)
        ::setenv("LARKSPIRE_DATA_DIR", folder->c_str(), 1);
    std::vector<char*> argv;
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::fflush(nullptr);
    ::execv("/proc/self/exe", argv.data());
    fail_to_run(std::string("cannot start again: ") + std::strerror(errno));
}

// The failed start's dialog until the user quits, or picks a way out that works.
[[noreturn]] void offer_ways_out(const AppError& error, const std::vector<std::string>& args)
{
    auto lang = locale_language_from_environment();
    auto folder = data_dir();
    auto failure = describe_startup_failure(error, folder, lang);
    std::fprintf(stderr, "%s %s\n", failure.summary.c_str(), failure.advice.c_str());
    std::fflush(stderr);
    for (;;) {
        switch (ask_startup_failure(failure)) {
        case StartupChoice::Quit: std::exit(1);
        case StartupChoice::ChooseFolder:
            if (auto chosen = choose_data_folder(folder.parent_path(), lang))
                start_again(args, chosen);
            break;
        case StartupChoice::Restore:
            if (auto archive = choose_backup_archive(folder / "Backups", lang)) {
                auto restored = restore_at_start(folder, *archive, lang);
                if (restored.ok())
                    start_again(args, std::nullopt);
                failure.detail = restored.error().display();
                std::fprintf(stderr, "%s\n", failure.detail.c_str());
            }
            break;
        }
    }
}

} // namespace

int run_app(int argc, char** argv)
{
    bool automation = has_flag(argc, argv, automation_flag);
    const std::vector<std::string> args(argv, argv + argc);
    shell::gtk::ShellContext context = build_context_on_large_stack();

    if (!gtk_init_check(&argc, &argv))
        fail_to_run("cannot open the display");

    // Transfers hold no thread, only a socket each: the open-file limit bounds them.
    raise_open_file_limit();
    // Commands on the workers; the blocking pool serves database and file work,
    // whose statements take the one database lock in turn.
    auto workers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 8);
    dispatch::Runtime runtime(workers, 4);

    shell::gtk::GtkShell::Options options {
        .automation = automation,
        .state_folder = data_dir(),
        .command_line = std::vector<std::string>(argv, argv + argc),
    };
    auto created = shell::gtk::GtkShell::create(context, options);
    if (created.is_error()) {
        std::fprintf(stderr, "error while running Larkspire: %s\n", created.error().display().c_str());
        std::fflush(stderr);
        show_startup_failure(created.error().display());
        std::exit(1);
    }
    auto shell = created.release_value();

    dispatch::CommandTable commands = build_command_table();
    if (automation)
        shell::gtk::register_automation_commands(commands, *shell);
    dispatch::App app(*shell, runtime, std::move(commands));
    shell->attach(app);

    // The start-up hook runs once the loop is ready; the page loads, and so may
    // call, only after it has returned.
    shell->post_to_main([&app, &shell, &args] {
        auto setup = setup_app(app);
        if (setup.is_error()) {
            auto text = setup_failure_text(setup.error());
            std::fprintf(stderr, "%s\n", text.c_str());
            offer_ways_out(setup.error(), args);
        }
        shell->show();
    });
    shell->run();
    // Open sockets say goodbye before the process ends.
    if (auto sockets = app.states().find<websocket::Sockets>())
        sockets->close_all(1001, std::chrono::seconds(2));

    // The process ends without closing the database, which would have emptied its log.
    if (auto db = app.states().find<db::Db>())
        (void)db->with_connection([](db::Connection& connection) { return db::shrink_wal(connection); });

    // Detached background threads may still use the states: end the process
    // here rather than destroy what they hold.
    std::fflush(nullptr);
    std::_Exit(0);
}

} // namespace lk::app
