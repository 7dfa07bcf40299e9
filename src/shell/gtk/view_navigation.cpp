/*
 * Settles the web view's policy requests: a false return leaves the request to WebKit, while true
 * means the decision was ignored here and, for a followed link, its address perhaps handed to
 * `open_outside`.
 */
#include "shell/gtk/view_navigation.h"

#include "commands/file_commands.h"
#include "shell/gtk/navigation_policy.h"

namespace lk::shell::gtk {

namespace {

bool is_own_page(const char* uri) { return is_app_address(uri ? uri : ""); }

} // namespace

bool decide_view_policy(
    WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, const std::function<void(std::string)>& open_outside)
{
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
        // Only the main frame's own document is judged here; responses for frames and subresources
        // pass.
        if (!webkit_response_policy_decision_is_main_frame_main_resource(response) || is_own_page(uri))
            return false;
        webkit_policy_decision_ignore(decision);
        return true;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return false;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* raw = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string uri = raw ? raw : "";
    // A new-window request skips this test, so even an address that may load in a frame opens no
    // second window.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && may_load_in_frame(uri))
        return false;
    // From here the navigation is dropped in every case; without a user gesture nothing is opened
    // outside either.
    webkit_policy_decision_ignore(decision);
    // Links follow open_url's rules.
    if (webkit_navigation_action_is_user_gesture(action) && commands::is_web_address(uri))
        open_outside(std::move(uri));
    return true;
}

} // namespace lk::shell::gtk
