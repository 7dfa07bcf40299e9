/*
 * Holds the program's fixed configuration and looks up the embedded page files, which are stored
 * compressed and unpacked anew on each request. For a path it gives the bytes, the MIME type and
 * the content security policy, which is either the workers' fixed one or the page policy with
 * script hashes added. The context keeps spans over the embedded tables, so those must outlive it.
 */
#include "shell/gtk/shell_context.h"

#include <algorithm>

#include <brotli/decode.h>

#include "app/base/data_dir.h"
#include "app/base/version.h"

namespace lk::shell::gtk {

// The page may connect only to itself and the command endpoint, and frame only
// blob: addresses and visualization pages.
static constexpr const char* page_policy = "default-src 'self'; script-src 'self'; "
                                           "style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
                                           "font-src 'self' data:; connect-src 'self' ipc:; "
                                           "frame-src 'self' blob: lkviz:; form-action 'none'";

// The script sandbox's worker evaluates user scripts; it may load the page's own
// chunks and nothing else, and connects nowhere: its sends go through the core.
static constexpr const char* sandbox_worker_policy = "default-src 'none'; script-src 'self' 'unsafe-eval'; "
                                                     "connect-src 'none'; worker-src 'none'; form-action 'none'";

// The schema check worker compiles its validators into functions, so it runs
// under the same policy.
bool is_sandbox_worker(std::string_view path)
{
    // Both the folder prefix and the extension must match: "/assets/worker-1a.js" gets the worker
    // policy, "/assets/worker-1a.js.map" and "/worker-1a.js" do not. If the build names these
    // files differently, they fall back to the page policy, which has no 'unsafe-eval'.
    if (!path.ends_with(".js"))
        return false;
    return path.starts_with("/assets/worker-") || path.starts_with("/assets/schemaWorker-");
}

ShellConfig larkspire_config()
{
    ShellConfig config;
    config.product_name = "Larkspire";
    config.version = app::app_version;
    config.identifier = app::application_identifier;
    config.description = "Larkspire: a fast, fully local REST client";
    config.window = {
        .label = "main",
        .title = "Larkspire",
        .content = "/index.html",
        .width = 1360,
        .height = 860,
        .min_width = 960,
        .min_height = 600,
    };
    config.content_security_policy = page_policy;
    return config;
}

ShellContext build_shell_context()
{
    return ShellContext(larkspire_config(), embedded_assets(), embedded_script_hashes(), embedded_inline_hashes());
}

ShellContext::ShellContext(ShellConfig config, std::span<const EmbeddedAsset> assets,
    std::span<const std::string_view> script_hashes, std::span<const InlineScriptHash> inline_hashes)
    : m_config(std::move(config)), m_assets(assets), m_script_hashes(script_hashes), m_inline_hashes(inline_hashes)
{
}

std::optional<ServedAsset> ShellContext::asset(std::string_view path) const
{
    // The binary search needs the assets sorted by path in plain byte order; in an unsorted table
    // existing files could be missed. It stops at the first path not less than the key, so
    // equality is checked afterwards.
    auto it = std::lower_bound(m_assets.begin(), m_assets.end(), path,
        [](const EmbeddedAsset& asset, std::string_view key) { return asset.path < key; });
    if (it == m_assets.end() || it->path != path)
        return std::nullopt;
    std::string bytes(it->size, '\0');
    // The decoder reads `size` as the room in the buffer and writes back the length it produced. A
    // corrupt stream, or a length other than the recorded one, gives none rather than a partial
    // file.
    std::size_t size = bytes.size();
    auto status = BrotliDecoderDecompress(
        it->compressed.size(), it->compressed.data(), &size, reinterpret_cast<std::uint8_t*>(bytes.data()));
    if (status != BROTLI_DECODER_RESULT_SUCCESS || size != it->size)
        return std::nullopt;
    return ServedAsset {content_type_for(path), std::move(bytes)};
}

std::string ShellContext::content_security_policy(std::string_view page_path) const
{
    // The worker policy is returned as it stands, without any hashes.
    if (is_sandbox_worker(page_path))
        return sandbox_worker_policy;
    std::string hashes;
    for (auto hash : m_script_hashes)
        hashes += " " + std::string(hash);
    // Inline hashes count for their own page alone, so one page's inline script is not allowed on
    // another.
    for (const auto& entry : m_inline_hashes) {
        if (entry.page == page_path)
            hashes += " " + std::string(entry.hash);
    }
    std::string policy = m_config.content_security_policy;
    // With hashes h1 and h2, "script-src 'self';" becomes "script-src 'self' h1 h2;". The text
    // must match the configured policy exactly, spacing included: when it is not found, the policy
    // goes out without the hashes.
    const std::string directive = "script-src 'self'";
    auto at = policy.find(directive);
    if (at != std::string::npos)
        policy.insert(at + directive.size(), hashes);
    return policy;
}

std::string content_type_for(std::string_view path)
{
    struct Type {
        std::string_view extension;
        std::string_view mime;
    };
    static constexpr Type types[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".ttf", "font/ttf"},
        {".wasm", "application/wasm"},
        {".txt", "text/plain; charset=utf-8"},
    };
    // Endings are compared with their dot and letter case, so "a.mjs" does not match ".js", and
    // "a.JS" falls through to the generic binary type. No listed ending is the end of another, so
    // the order does not matter.
    for (const auto& type : types) {
        if (path.ends_with(type.extension))
            return std::string(type.mime);
    }
    return "application/octet-stream";
}

} // namespace lk::shell::gtk
