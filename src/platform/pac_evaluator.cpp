/*
 * Evaluates a proxy auto-config script for one URL and host and returns the raw text its
 * FindProxyForURL answers, such as "PROXY a:8080; DIRECT", without parsing it. Each call builds
 * its own JavaScript context, so globals set by one script do not reach the next call. The context
 * is filled in order: the two native functions, the JavaScript helpers, then the script itself,
 * whose entry point is called last. The native functions resolve names synchronously, so a slow
 * DNS server holds up the caller too.
 */
#include "platform/pac_evaluator.h"

#include <arpa/inet.h>
#include <cstring>
#include <netdb.h>
#include <unistd.h>

#include <jsc/jsc.h>

namespace lk::platform {

namespace {

// The PAC helpers every browser offers; dnsResolve and myIpAddress are native.
constexpr const char* pac_helpers = R"JS(
function isPlainHostName(host) { return String(host).indexOf('.') < 0; }
function dnsDomainIs(host, domain) {
  host = String(host); domain = String(domain);
  return host.length >= domain.length && host.substring(host.length - domain.length) == domain;
}
function localHostOrDomainIs(host, hostdom) {
  return host == hostdom || String(hostdom).lastIndexOf(host + '.', 0) == 0;
}
function isResolvable(host) { return dnsResolve(host) !== null; }
function __ipToNumber(text) {
  var parts = String(text).split('.');
  if (parts.length != 4) return null;
  var n = 0;
  for (var i = 0; i < 4; i++) {
    if (!/^\d+$/.test(parts[i])) return null;
    var v = parseInt(parts[i], 10);
    if (v > 255) return null;
    n = n * 256 + v;
  }
  return n;
}
function isInNet(ipaddr, pattern, maskstr) {
  var address = __ipToNumber(ipaddr);
  if (address === null) { ipaddr = dnsResolve(ipaddr); address = __ipToNumber(ipaddr); }
  var base = __ipToNumber(pattern), mask = __ipToNumber(maskstr);
  if (address === null || base === null || mask === null) return false;
  for (var bit = 31; bit >= 0; bit--) {
    var m = Math.pow(2, bit);
    if (Math.floor(mask / m) % 2 == 1 && Math.floor(address / m) % 2 != Math.floor(base / m) % 2) return false;
  }
  return true;
}
function dnsDomainLevels(host) { return String(host).split('.').length - 1; }
function shExpMatch(str, shexp) {
  var re = String(shexp).replace(/[.+^${}()|[\]\\]/g, '\\$&').replace(/\*/g, '.*').replace(/\?/g, '.');
  return new RegExp('^' + re + '$').test(String(str));
}
var __days = ['SUN','MON','TUE','WED','THU','FRI','SAT'];
var __months = ['JAN','FEB','MAR','APR','MAY','JUN','JUL','AUG','SEP','OCT','NOV','DEC'];
function __now(args) {
  var gmt = args.length > 0 && args[args.length - 1] == 'GMT';
  var d = new Date();
  return { gmt: gmt, day: gmt ? d.getUTCDay() : d.getDay(), date: gmt ? d.getUTCDate() : d.getDate(),
    month: gmt ? d.getUTCMonth() : d.getMonth(), year: gmt ? d.getUTCFullYear() : d.getFullYear(),
    hour: gmt ? d.getUTCHours() : d.getHours(), minute: gmt ? d.getUTCMinutes() : d.getMinutes(),
    second: gmt ? d.getUTCSeconds() : d.getSeconds() };
}
function __inRange(value, low, high) { return low <= high ? (value >= low && value <= high) : (value >= low || value <= high); }
function weekdayRange() {
  var now = __now(arguments);
  var n = now.gmt ? arguments.length - 1 : arguments.length;
  var first = __days.indexOf(String(arguments[0]));
  if (first < 0) return false;
  if (n < 2) return now.day == first;
  var last = __days.indexOf(String(arguments[1]));
  return last >= 0 && __inRange(now.day, first, last);
}
function timeRange() {
  var now = __now(arguments);
  var a = Array.prototype.slice.call(arguments, 0, now.gmt ? arguments.length - 1 : arguments.length).map(Number);
  var t = now.hour * 3600 + now.minute * 60 + now.second;
  if (a.length == 1) return now.hour == a[0];
  if (a.length == 2) return __inRange(now.hour, a[0], a[1] - 1 < a[0] && a[1] > a[0] ? a[0] : a[1] - 1);
  if (a.length == 4) return __inRange(t, a[0] * 3600 + a[1] * 60, a[2] * 3600 + a[3] * 60);
  if (a.length == 6) return __inRange(t, a[0] * 3600 + a[1] * 60 + a[2], a[3] * 3600 + a[4] * 60 + a[5]);
  return false;
}
function dateRange() {
  var now = __now(arguments);
  var a = Array.prototype.slice.call(arguments, 0, now.gmt ? arguments.length - 1 : arguments.length);
  function kind(v) { return __months.indexOf(String(v)) >= 0 ? 'month' : (Number(v) > 31 ? 'year' : 'day'); }
  function value(v, k) { return k == 'month' ? __months.indexOf(String(v)) : Number(v); }
  function current(k) { return k == 'month' ? now.month : (k == 'year' ? now.year : now.date); }
  if (a.length == 1) { var k = kind(a[0]); return current(k) == value(a[0], k); }
  if (a.length == 2) { var k1 = kind(a[0]); return __inRange(current(k1), value(a[0], k1), value(a[1], k1)); }
  var half = a.length / 2, low = 0, high = 0, cur = 0;
  for (var i = 0; i < half; i++) {
    var k = kind(a[i]);
    var scale = k == 'year' ? 10000 : (k == 'month' ? 100 : 1);
    low += value(a[i], k) * scale; high += value(a[i + half], k) * scale; cur += current(k) * scale;
  }
  return __inRange(cur, low, high);
}
)JS";

// The first IPv4 address of the name, as text; null when it does not resolve.
char* dns_resolve(const char* host, gpointer)
{
    // An empty name gets the same null as one that does not resolve, without asking the resolver.
    // isResolvable tells the two outcomes apart by comparing with null.
    if (!host || !*host)
        return nullptr;
    addrinfo hints {};
    // Asking for IPv4 only is what makes the cast to sockaddr_in below valid. It also suits
    // isInNet, whose __ipToNumber accepts nothing but four dotted decimal parts.
    hints.ai_family = AF_INET;
    addrinfo* result = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &result) != 0 || !result)
        return nullptr;
    char text[INET_ADDRSTRLEN] = {};
    auto* address = reinterpret_cast<sockaddr_in*>(result->ai_addr);
    inet_ntop(AF_INET, &address->sin_addr, text, sizeof text);
    // The address points into this list, so it has to be turned into text before the list is
    // freed.
    freeaddrinfo(result);
    // The JavaScript engine takes over the returned string and releases it with g_free, so it must
    // be a heap copy and not the local buffer.
    return g_strdup(text);
}

// Resolves the machine's own host name through dns_resolve, so the answer is whatever the resolver
// maps that name to, and falls back to the loopback address. Unlike dnsResolve it never answers
// null.
char* my_ip_address(gpointer)
{
    // The buffer is zeroed and gethostname is told it is one byte shorter, so the name stays
    // terminated even when it is cut off.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) == 0) {
        if (char* resolved = dns_resolve(name, nullptr))
            return resolved;
    }
    return g_strdup("127.0.0.1");
}

} // namespace

std::optional<std::string> evaluate_pac(const std::string& script, const std::string& url, const std::string& host)
{
    // The g_autoptr values below are released in reverse order of declaration, so the context
    // outlives this function's references to its values on every return path.
    g_autoptr(JSCContext) context = jsc_context_new();
    if (!context)
        return std::nullopt;
    // After the callback come its user data and destroy notifier, both unused, then the return
    // type, the parameter count and the parameter types.
    g_autoptr(JSCValue) resolve = jsc_value_new_function(
        context, "dnsResolve", G_CALLBACK(dns_resolve), nullptr, nullptr, G_TYPE_STRING, 1, G_TYPE_STRING);
    jsc_context_set_value(context, "dnsResolve", resolve);
    g_autoptr(JSCValue) my_ip = jsc_value_new_function(
        context, "myIpAddress", G_CALLBACK(my_ip_address), nullptr, nullptr, G_TYPE_STRING, 0, G_TYPE_NONE);
    jsc_context_set_value(context, "myIpAddress", my_ip);

    // The helpers go in before the script, so that its top-level code can already use them and a
    // function it declares under the same name replaces the helper. The length -1 means the text
    // ends at its zero byte.
    g_autoptr(JSCValue) helpers = jsc_context_evaluate(context, pac_helpers, -1);
    g_autoptr(JSCValue) loaded = jsc_context_evaluate(context, script.data(), static_cast<gssize>(script.size()));
    // An uncaught exception stays on the context, so this one check covers both the helpers and
    // the script.
    if (jsc_context_get_exception(context))
        return std::nullopt;
    g_autoptr(JSCValue) function = jsc_context_get_value(context, "FindProxyForURL");
    // A script that loads without error may still define no FindProxyForURL; the lookup then
    // yields undefined, which is not a function.
    if (!function || !jsc_value_is_function(function))
        return std::nullopt;
    // The arguments are pairs of type and value, and G_TYPE_NONE ends the list.
    g_autoptr(JSCValue) answer = jsc_value_function_call(
        function, G_TYPE_STRING, url.c_str(), G_TYPE_STRING, host.c_str(), G_TYPE_NONE);
    // Only a real string counts: a script answering null, undefined or a number gives none instead
    // of text like "undefined".
    if (jsc_context_get_exception(context) || !answer || !jsc_value_is_string(answer))
        return std::nullopt;
    g_autofree gchar* text = jsc_value_to_string(answer);
    // An empty answer is returned as an empty string, which callers can tell from the none of a
    // failed script.
    return text ? text : "";
}

} // namespace lk::platform
