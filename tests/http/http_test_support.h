/*
 * Builds the JSON arguments that tests pass to the app's commands, with defaults that make a plain
 * GET without body, options or headers.
 */
#pragma once

#include <string>

#include "http/test_servers.h"
#include "support/json.h"
#include "testing/test_app.h"

namespace lk::testing {

// A send_request argument object for a plain request.
inline Json request_args(const std::string& url, const std::string& method = "GET", Json body = Json {{"kind", "none"}},
    Json options = Json::object(), Json headers = Json::array())
{
    Json request = Json::object();
    // The id comes from the address and method, so two requests with the same pair share it; a
    // test that needs them apart must overwrite it.
    request["execId"] = "exec-" + url + method;
    request["method"] = method;
    request["url"] = url;
    request["headers"] = std::move(headers);
    request["body"] = std::move(body);
    request["options"] = std::move(options);
    Json args = Json::object();
    args["request"] = std::move(request);
    return args;
}

inline Json history_arg(const std::string& name)
{
    // The braces in the address stay as literal text here; nothing is filled in.
    return Json {{"itemId", "item-1"}, {"name", name}, {"request", Json {{"method", "GET"}, {"url", "{{base}}/x"}}}};
}

} // namespace lk::testing
