/*
 * Lists, saves, deletes and clears the cookies in the database on behalf of the page. A handler
 * reads its arguments through the JSON codecs defined here, fetches the shared database and runs
 * its store call on a connection; a failing step ends the command with that error. Saving also
 * brings the cookie into one normal form first, and replaces an edited cookie inside a
 * transaction.
 */
#include "commands/cookie_commands.h"

#include <array>

#include "commands/answer_text.h"
#include "support/ascii_text.h"
#include "support/utf8.h"
#include "db/database.h"

namespace lk::commands {

namespace {

// Which cookie a save replaces.
struct CookieKey {
    // Domain, path and name together identify a cookie, so editing any of them makes a different
    // one and the old one has to be named separately.
    std::string domain;
    std::string path;
    std::string name;
};

// The page's cookie: every key required.
constexpr std::array cookie_fields {
    json_field<&db::Cookie::domain>("domain", JsonPresence::Required),
    json_field<&db::Cookie::include_subdomains>("includeSubdomains", JsonPresence::Required),
    json_field<&db::Cookie::path>("path", JsonPresence::Required),
    json_field<&db::Cookie::secure>("secure", JsonPresence::Required),
    json_field<&db::Cookie::expires>("expires", JsonPresence::Required),
    json_field<&db::Cookie::name>("name", JsonPresence::Required),
    json_field<&db::Cookie::value>("value", JsonPresence::Required),
    json_field<&db::Cookie::http_only>("httpOnly", JsonPresence::Required),
};

constexpr std::array cookie_key_fields {
    json_field<&CookieKey::domain>("domain", JsonPresence::Required),
    json_field<&CookieKey::path>("path", JsonPresence::Required),
    json_field<&CookieKey::name>("name", JsonPresence::Required),
};

} // namespace

} // namespace lk::commands

namespace lk {

// The codecs live in namespace lk, beside the template they specialise, and stand before the
// handlers because reading an argument of these types needs them.
LK_JSON_RECORD_CODEC(db::Cookie, "struct Cookie", commands::cookie_fields)

template <>
struct JsonCodec<commands::CookieKey> {
    static Result<commands::CookieKey, JsonError> read(JsonSource& source)
    {
        return read_json_record(source, "struct CookieKey", commands::cookie_key_fields);
    }
    static void write(JsonSink& sink, const commands::CookieKey& value)
    {
        write_json_record(sink, value, commands::cookie_key_fields);
    }
};

} // namespace lk

namespace lk::commands {

using dispatch::CommandContext;
using dispatch::CommandResult;

// Trims, lowers and checks the fields, so that different spellings of one domain are stored alike.
// With subdomains included, " ..Example.COM " becomes ".example.com"; without them, "example.com".
Result<db::Cookie> normalise_cookie(db::Cookie cookie)
{
    std::string_view domain = trim_unicode_space(cookie.domain);
    // Leading dots typed by the user are dropped, as include_subdomains alone decides whether one
    // is put back. A domain of dots only ends up empty and is refused below.
    while (!domain.empty() && domain.front() == '.')
        domain.remove_prefix(1);
    std::string lowered = ascii_lower(domain);
    std::string name(trim_unicode_space(cookie.name));
    if (lowered.empty() || name.empty())
        return AppError::msg("A cookie needs a domain and a name");
    cookie.domain = cookie.include_subdomains ? "." + lowered : lowered;
    cookie.name = std::move(name);
    std::string path(trim_unicode_space(cookie.path));
    // A path without a leading slash is replaced, not completed: "api" becomes "/", not "/api".
    cookie.path = path.empty() || path.front() != '/' ? "/" : path;
    return cookie;
}

namespace {

CommandResult cookies_list(CommandContext& context)
{
    auto db = TRY(context.state<db::Db>("db"));
    auto jar = TRY(db->with_connection([&](db::Connection& connection) { return db::load_cookie_jar(connection); }));
    return written_answer(write_json_text(jar));
}

// Removes the cookie under its old key and writes the new one as a single change. The commit is
// reached only when both steps worked, so a failed write does not commit the removal.
VoidResult replace_cookie(
    db::Connection& connection, const std::optional<CookieKey>& original, const db::Cookie& cookie)
{
    auto transaction = TRY(db::Transaction::begin(connection));
    // Without an original this is a plain insert or update. The key is used exactly as the page
    // sent it, so it has to match the stored, normalised form.
    if (original)
        TRY(db::delete_cookie(connection, original->domain, original->path, original->name));
    TRY(db::upsert_cookie(connection, cookie));
    return transaction.commit();
}

CommandResult cookie_save(CommandContext& context)
{
    auto cookie = TRY(context.arg<db::Cookie>("cookie"));
    auto original = TRY(context.optional_arg<CookieKey>("original"));
    auto db = TRY(context.state<db::Db>("db"));
    // Done before the database is touched, so a cookie without a domain or name changes nothing.
    auto normalised = TRY(normalise_cookie(std::move(cookie)));
    TRY(db->with_connection(
        [&](db::Connection& connection) { return replace_cookie(connection, original, normalised); }));
    // Answers with the normalised cookie, which may differ from what was sent, so the page can
    // show what was stored.
    return written_answer(write_json_text(normalised));
}

CommandResult cookie_delete(CommandContext& context)
{
    auto domain = TRY(context.arg<std::string>("domain"));
    auto path = TRY(context.arg<std::string>("path"));
    auto name = TRY(context.arg<std::string>("name"));
    auto db = TRY(context.state<db::Db>("db"));
    TRY(db->with_connection(
        [&](db::Connection& connection) { return db::delete_cookie(connection, domain, path, name); }));
    return Json();
}

CommandResult cookies_clear(CommandContext& context)
{
    // The domain may be left out; the absent value is passed on to the store as it is.
    auto domain = TRY(context.optional_arg<std::string>("domain"));
    auto db = TRY(context.state<db::Db>("db"));
    TRY(db->with_connection([&](db::Connection& connection) { return db::clear_cookies(connection, domain); }));
    return Json();
}

} // namespace

// The listed argument names are the ones the handlers read, so a renamed argument has to change in
// both places.
void register_cookie_commands(dispatch::CommandTable& table)
{
    table.add("cookies_list", dispatch::RunMode::Task, {}, cookies_list);
    table.add("cookie_save", dispatch::RunMode::Task, {"cookie", "original"}, cookie_save);
    table.add("cookie_delete", dispatch::RunMode::Task, {"domain", "path", "name"}, cookie_delete);
    table.add("cookies_clear", dispatch::RunMode::Task, {"domain"}, cookies_clear);
}

} // namespace lk::commands
