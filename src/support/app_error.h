#pragma once

#include <string>
#include <string_view>

namespace lk {

// The common error of the stores and the commands.
class AppError {
public:
    enum class Kind { Db, Io, Json, NotFound, Msg };

    static AppError db(std::string detail) { return {Kind::Db, std::move(detail)}; }
    static AppError io(std::string detail) { return {Kind::Io, std::move(detail)}; }
    static AppError json(std::string detail) { return {Kind::Json, std::move(detail)}; }
    static AppError not_found(std::string detail) { return {Kind::NotFound, std::move(detail)}; }
    static AppError msg(std::string text) { return {Kind::Msg, std::move(text)}; }
    // The one text a poisoned lock gives, English only.
    static AppError poisoned_lock() { return msg("Database lock is poisoned"); }
    // An I/O error from errno, worded like the system's own message.
    static AppError from_errno(int error_number);

    Kind kind() const { return m_kind; }
    const std::string& detail() const { return m_detail; }

    // "Database error: ...", "Invalid JSON: ...", "Not found: ..." or the message itself.
    std::string display() const;
    // The variant's name with the detail's debug form: Msg("text").
    std::string debug() const;

    bool operator==(const AppError&) const = default;

private:
    AppError(Kind kind, std::string detail) : m_kind(kind), m_detail(std::move(detail)) { }

    Kind m_kind;
    std::string m_detail;
};

// The text in double quotes with the usual escapes, as a debug form shows texts.
std::string debug_quoted(std::string_view text);

} // namespace lk
