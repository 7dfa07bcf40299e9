#include "commands/cookie_commands.h"

#include "commands/record_fields.h"
#include "support/ascii_text.h"
#include "support/utf8.h"
#include "db/database.h"

namespace lk::commands {

namespace {

// A cookie of the page: every key required.
struct CookieArg {
    db::Cookie cookie;
};

struct CookieKeyArg {
    std::string domain;
    std::string path;
    std::string name;
};

} // namespace

} // namespace lk::commands

namespace lk::dispatch {

template <>
struct JsonArg<commands::CookieArg> {
    static Result<commands::CookieArg, ValueError> read(const Json& value)
    {
        auto fields = TRY(commands::RecordFields::of(value, "Cookie"));
        db::Cookie cookie;
        cookie.domain = TRY(fields.required<std::string>("domain"));
        cookie.include_subdomains = TRY(fields.required<bool>("includeSubdomains"));
        cookie.path = TRY(fields.required<std::string>("path"));
        cookie.secure = TRY(fields.required<bool>("secure"));
        cookie.expires = TRY(fields.required<std::int64_t>("expires"));
        cookie.name = TRY(fields.required<std::string>("name"));
        cookie.value = TRY(fields.required<std::string>("value"));
        cookie.http_only = TRY(fields.required<bool>("httpOnly"));
        return commands::CookieArg {std::move(cookie)};
    }
};

template <>
struct JsonArg<commands::CookieKeyArg> {
    static Result<commands::CookieKeyArg, ValueError> read(const Json& value)
    {
        auto fields = TRY(commands::RecordFields::of(value, "CookieKey"));
        commands::CookieKeyArg key;
        key.domain = TRY(fields.required<std::string>("domain"));
        key.path = TRY(fields.required<std::string>("path"));
        key.name = TRY(fields.required<std::string>("name"));
        return key;
    }
};

} // namespace lk::dispatch

namespace lk::commands {

using dispatch::CommandContext;
using dispatch::CommandResult;

Result<db::Cookie> normalise_cookie(db::Cookie cookie)
{
    std::string_view domain = trim_unicode_space(cookie.domain);
    while (!domain.empty() && domain.front() == '.')
        domain.remove_prefix(1);
    std::string lowered = ascii_lower(domain);
    std::string name(trim_unicode_space(cookie.name));
    if (lowered.empty() || name.empty())
        return AppError::msg("A cookie needs a domain and a name");
    cookie.domain = cookie.include_subdomains ? "." + lowered : lowered;
    cookie.name = std::move(name);
    std::string path(trim_unicode_space(cookie.path));
    cookie.path = path.empty() || path.front() != '/' ? "/" : path;
    return cookie;
}

Json cookie_json(const db::Cookie& cookie)
{
    Json out = Json::object();
    out["domain"] = cookie.domain;
    out["includeSubdomains"] = cookie.include_subdomains;
    out["path"] = cookie.path;
    out["secure"] = cookie.secure;
    out["expires"] = cookie.expires;
    out["name"] = cookie.name;
    out["value"] = cookie.value;
    out["httpOnly"] = cookie.http_only;
    return out;
}

namespace {

CommandResult cookies_list(CommandContext& context)
{
    auto db = TRY(context.state<db::Db>("db"));
    std::vector<db::Cookie> jar;
    {
        auto guard = TRY(db->lock());
        jar = TRY(db::load_cookie_jar(guard.connection()));
    }
    Json out = Json::array();
    for (const auto& cookie : jar)
        out.push_back(cookie_json(cookie));
    return out;
}

VoidResult replace_cookie(db::Connection& connection, const std::optional<CookieKeyArg>& original, const db::Cookie& cookie)
{
    auto transaction = TRY(db::Transaction::begin(connection));
    if (original)
        TRY(db::delete_cookie(connection, original->domain, original->path, original->name));
    TRY(db::upsert_cookie(connection, cookie));
    return transaction.commit();
}

CommandResult cookie_save(CommandContext& context)
{
    auto cookie = TRY(context.arg<CookieArg>("cookie"));
    auto original = TRY(context.optional_arg<CookieKeyArg>("original"));
    auto db = TRY(context.state<db::Db>("db"));
    auto normalised = TRY(normalise_cookie(std::move(cookie.cookie)));
    {
        auto guard = TRY(db->lock());
        TRY(replace_cookie(guard.connection(), original, normalised));
    }
    return cookie_json(normalised);
}

CommandResult cookie_delete(CommandContext& context)
{
    auto domain = TRY(context.arg<std::string>("domain"));
    auto path = TRY(context.arg<std::string>("path"));
    auto name = TRY(context.arg<std::string>("name"));
    auto db = TRY(context.state<db::Db>("db"));
    {
        auto guard = TRY(db->lock());
        TRY(db::delete_cookie(guard.connection(), domain, path, name));
    }
    return Json();
}

CommandResult cookies_clear(CommandContext& context)
{
    auto domain = TRY(context.optional_arg<std::string>("domain"));
    auto db = TRY(context.state<db::Db>("db"));
    TRY(db->with_connection([&](db::Connection& connection) { return db::clear_cookies(connection, domain); }));
    return Json();
}

} // namespace

void register_cookie_commands(dispatch::CommandTable& table)
{
    table.add("cookies_list", dispatch::RunMode::Task, cookies_list);
    table.add("cookie_save", dispatch::RunMode::Task, cookie_save);
    table.add("cookie_delete", dispatch::RunMode::Task, cookie_delete);
    table.add("cookies_clear", dispatch::RunMode::Task, cookies_clear);
}

} // namespace lk::commands
