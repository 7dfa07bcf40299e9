/*
 * Lets the page reach the desktop: open an address, show a file in its folder, copy text and save
 * text to a file. Addresses must pass is_web_address and paths must convert through
 * file_path_from_text before anything is done with them. Calls that may wait on the desktop or the
 * disk go through run_blocking, while copying goes straight to the shell.
 */
#include "commands/file_commands.h"

#include "commands/file_write.h"
#include "dispatch/app.h"
#include "platform/shell_open.h"
#include "support/ascii_text.h"
#include "support/file_path.h"
#include "support/utf8.h"

namespace lk::commands {

using dispatch::CommandContext;
using dispatch::CommandResult;

namespace {

// The first range takes in the C0 controls and the space, the second DEL and the C1 controls; the
// last test is for white space outside them.
bool is_control_or_space(char32_t code)
{
    return code <= 0x20 || (code >= 0x7f && code <= 0x9f) || is_unicode_white_space(code);
}

CommandResult open_url(CommandContext& context)
{
    auto url = TRY(context.arg<std::string>("url"));
    // The check comes before the hand-over, and shell_open gets the very string that was checked.
    if (!is_web_address(url))
        return dispatch::CommandFailure::text("Not a web address: " + url);
    TRY(context.app().runtime().run_blocking([&] { return platform::shell_open(url, platform::OpenMode::Open); }));
    return Json();
}

// The file manager shows the file in its folder; the file itself is never
// opened, so a document or a program in it is not started.
CommandResult reveal_file(CommandContext& context)
{
    auto given = TRY(context.arg<std::string>("path"));
    auto path = TRY(file_path_from_text(given));
    TRY(context.app().runtime().run_blocking([&] { return platform::reveal_in_folder(path); }));
    return Json();
}

CommandResult copy_load_report(CommandContext& context)
{
    auto text = TRY(context.arg<std::string>("text"));
    context.app().shell().copy_text(std::move(text));
    return Json();
}

CommandResult save_text(CommandContext& context)
{
    auto given = TRY(context.arg<std::string>("path"));
    auto text = TRY(context.arg<std::string>("text"));
    auto path = TRY(file_path_from_text(given));
    TRY(context.app().runtime().run_blocking([&] { return replace_file(path, text); }));
    return Json();
}

} // namespace

bool is_web_address(std::string_view address)
{
    auto lower = ascii_lower(address);
    if (!lower.starts_with("https://") && !lower.starts_with("http://") && !lower.starts_with("mailto:"))
        return false;
    for (std::size_t i = 0; i < address.size();) {
        char32_t code = 0;
        auto length = utf8_sequence(address, i, &code);
        // A length of 0 means no valid UTF-8 sequence starts at i. Such an address is refused, and
        // the loop relies on that, since adding 0 would never move it on.
        if (length == 0 || is_control_or_space(code))
            return false;
        i += length;
    }
    return true;
}

void register_file_commands(dispatch::CommandTable& table)
{
    table.add("open_url", dispatch::RunMode::Task, {"url"}, open_url);
    table.add("reveal_file", dispatch::RunMode::Task, {"path"}, reveal_file);
    table.add("copy_load_report", dispatch::RunMode::Task, {"text"}, copy_load_report);
    // Both save commands share one handler, so a change to save_text affects the two of them.
    table.add("save_load_report", dispatch::RunMode::Task, {"path", "text"}, save_text);
    table.add("save_text_file", dispatch::RunMode::Task, {"path", "text"}, save_text);
}

} // namespace lk::commands
