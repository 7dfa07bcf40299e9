/*
 * Holds a reference to WebKit's reply object and to the script context from the call until it is
 * answered. `succeed` and `fail` wrap their value in an envelope and go through `answer`, which
 * gives up the reply so that later answers do nothing.
 */
#include "shell/gtk/pending_reply.h"

#include <webkit2/webkit2.h>

#include "shell/gtk/bridge_wire.h"

namespace lk::shell::gtk {

namespace {

// JavaScript strings hold fewer UTF-16 units than this; no UTF-8 text longer
// than it is passed as one.
constexpr std::size_t longest_answer = (std::size_t(1) << 31) - 1;

} // namespace

PendingReply::PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
    : m_reply(webkit_script_message_reply_ref(reply)), m_context(JSC_CONTEXT(g_object_ref(context)))
{
}

PendingReply::~PendingReply()
{
    if (m_reply)
        webkit_script_message_reply_unref(m_reply);
    g_object_unref(m_context);
}

void PendingReply::answer(const std::string& text)
{
    if (!m_reply)
        return;
    // UTF-8 text never has fewer bytes than UTF-16 units, so checking the byte count is enough.
    g_autoptr(JSCValue) value = text.size() <= longest_answer ? jsc_value_new_string(m_context, text.c_str()) : nullptr;
    if (!value)
        value = jsc_value_new_string(m_context, failure_answer(Json(unanswerable_text)).c_str());
    webkit_script_message_reply_return_value(m_reply, value);
    webkit_script_message_reply_unref(m_reply);
    // Null marks the call as answered and keeps the destructor from releasing the reply twice.
    m_reply = nullptr;
}

void PendingReply::succeed(const Json& value) { answer(success_answer(value)); }

void PendingReply::fail(const Json& error) { answer(failure_answer(error)); }

} // namespace lk::shell::gtk
