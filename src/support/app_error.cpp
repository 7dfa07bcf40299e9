/*
 * Builds the texts of an AppError: display() gives a readable message, debug() the kind's name
 * around the quoted detail.
 */
#include "support/app_error.h"

#include <cstring>

#include <fmt/format.h>

namespace lk {

AppError AppError::from_errno(int error_number)
{
    // ENOENT, for example, gives "No such file or directory (os error 2)".
    return io(fmt::format("{} (os error {})", std::strerror(error_number), error_number));
}

std::string AppError::display() const
{
    switch (m_kind) {
    case Kind::Db: return "Database error: " + m_detail;
    case Kind::Json: return "Invalid JSON: " + m_detail;
    case Kind::NotFound: return "Not found: " + m_detail;
    // These details are already whole messages, as from_errno() shows, so they get no prefix.
    case Kind::Io:
    case Kind::Msg: return m_detail;
    }
    return m_detail;
}

std::string debug_quoted(std::string_view text)
{
    std::string out = "\"";
    // Taken as unsigned so that UTF-8 bytes from 0x80 up do not turn negative and pass for control
    // characters; they are copied unchanged.
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7f)
                out += fmt::format("\\u{{{:x}}}", c);
            else
                out += static_cast<char>(c);
        }
    }
    out += '"';
    return out;
}

std::string AppError::debug() const
{
    switch (m_kind) {
    case Kind::Db: return "Db(" + debug_quoted(m_detail) + ")";
    case Kind::Io: return "Io(" + debug_quoted(m_detail) + ")";
    case Kind::Json: return "Json(" + debug_quoted(m_detail) + ")";
    case Kind::NotFound: return "NotFound(" + debug_quoted(m_detail) + ")";
    case Kind::Msg: return "Msg(" + debug_quoted(m_detail) + ")";
    }
    return m_detail;
}

} // namespace lk
