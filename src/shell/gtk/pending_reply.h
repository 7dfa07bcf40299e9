#pragma once

#include <memory>
#include <string>

#include "support/json.h"

typedef struct _WebKitScriptMessageReply WebKitScriptMessageReply;
typedef struct _JSCContext JSCContext;

namespace lk::shell::gtk {

// A page call waiting for its one answer. Main thread only.
class PendingReply {
public:
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* context);
    ~PendingReply();
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

    // The envelope's JSON text, as one string; one that cannot be made a
    // string gives a failure instead.
    void answer(const std::string& text);
    void succeed(const Json& value);
    void fail(const Json& error);

private:
    WebKitScriptMessageReply* m_reply;
    JSCContext* m_context;
};

using PendingPtr = std::shared_ptr<PendingReply>;

// The text a page is given when its answer cannot be passed to it.
inline constexpr const char* unanswerable_text = "The answer could not be passed to the page";

} // namespace lk::shell::gtk
