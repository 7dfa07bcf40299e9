/*
 * Builds the script text that gives the page its bridge object, and the random token that goes
 * into it. The token and the handler's `postMessage` stay in the script's closure; a call sends
 * one string of token, command and arguments, joined by newlines. Deliveries made before the page
 * connects wait in a list, which `connect` hands over in order.
 */
#include "shell/gtk/page_bridge_script.h"

#include <array>
#include <cstdint>

#include <fmt/format.h>

#include "support/random.h"

namespace lk::shell::gtk {

std::string page_bridge_script(std::string_view token, bool automation)
{
    // Doubled braces come out of fmt as single ones; the three single pairs take the token,
    // handler name and flag in that order. The token goes in unescaped, so it must hold no quote
    // or backslash.
    return fmt::format(R"js((() => {{
  const token = "{}";
  const handler = window.webkit.messageHandlers.{};
  const post = handler.postMessage;
  const apply = Reflect.apply;
  let sink = null;
  const waiting = [];
  const bridge = {{
    automation: {},
    // One call: the command's name and its arguments as JSON text; the answer
    // is the JSON text of its envelope.
    invoke(command, argumentsText) {{
      return apply(post, handler, [token + "\n" + command + "\n" + argumentsText]);
    }},
    connect(next) {{
      sink = next;
      for (const delivery of waiting.splice(0)) next(delivery);
    }},
    deliver(delivery) {{
      if (sink) sink(delivery);
      else waiting.push(delivery);
    }},
  }};
  Object.defineProperty(window, "__LARKSPIRE_IPC__", {{ value: Object.freeze(bridge) }});
}})();)js",
        token, bridge_handler_name, automation ? "true" : "false");
}

std::string new_bridge_token()
{
    std::array<std::uint8_t, 32> bytes {};
    fill_random(bytes.data(), bytes.size());
    std::string hex;
    for (auto byte : bytes)
        hex += fmt::format("{:02x}", byte);
    return hex;
}

} // namespace lk::shell::gtk
