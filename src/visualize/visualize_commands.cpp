/*
 * Registers the command that keeps a page's HTML in the shared pages and answers its id as JSON.
 * If the argument or the state cannot be had, TRY returns before anything is kept.
 */
#include "visualize/visualize_commands.h"

#include "visualize/pages.h"

namespace lk::visualize {

using dispatch::CommandContext;
using dispatch::CommandResult;

static CommandResult visualization_page(CommandContext& context)
{
    auto html = TRY(context.arg<std::string>("html"));
    auto pages = TRY(context.state<Pages>("pages"));
    return Json(pages->keep(std::move(html)));
}

void register_visualize_commands(dispatch::CommandTable& table)
{
    table.add("visualization_page", dispatch::RunMode::Quick, {"html"}, visualization_page);
}

} // namespace lk::visualize
