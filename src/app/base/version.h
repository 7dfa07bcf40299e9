#pragma once

namespace lk::app {

inline constexpr const char* app_version = "0.8.1";
// The default User-Agent of every send.
inline constexpr const char* user_agent = "Larkspire/0.8.1";

} // namespace lk::app
