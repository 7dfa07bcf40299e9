#pragma once

#include <functional>
#include <string>

#include <webkit2/webkit2.h>

namespace lk::shell::gtk {

// The web view's policy decisions: the window stays on the app's page, frames
// load only what the page frames, and a link the user follows out of it goes to
// `open_outside` (the system's browser or mail program) instead. True when
// decided here, false to leave it to the web view.
bool decide_view_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
    const std::function<void(std::string)>& open_outside);

} // namespace lk::shell::gtk
