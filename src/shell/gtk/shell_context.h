#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/gtk/embedded_assets.h"

namespace lk::shell::gtk {

struct WindowConfig {
    std::string label;
    std::string title;
    std::string content; // the page path served first
    int width = 0;
    int height = 0;
    int min_width = 0;
    int min_height = 0;
};

// Everything fixed when the program is built.
struct ShellConfig {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::string description;
    WindowConfig window;
    // The policy of every page, before the script hashes are added to script-src.
    std::string content_security_policy;
};

// A page file ready to be served.
struct ServedAsset {
    std::string content_type;
    std::string bytes;
};

// The compiled configuration with the embedded page and its script hashes.
class ShellContext {
public:
    ShellContext(ShellConfig config, std::span<const EmbeddedAsset> assets,
        std::span<const std::string_view> script_hashes, std::span<const InlineScriptHash> inline_hashes);

    const ShellConfig& config() const { return m_config; }
    bool has_page() const { return !m_assets.empty(); }

    // The asset stored under exactly this path, decompressed; none otherwise.
    std::optional<ServedAsset> asset(std::string_view path) const;
    // The policy served with a page: every script hash, and that page's own
    // inline-script hashes, added to script-src; the sandbox worker's own policy.
    std::string content_security_policy(std::string_view page_path) const;

private:
    ShellConfig m_config;
    std::span<const EmbeddedAsset> m_assets;
    std::span<const std::string_view> m_script_hashes;
    std::span<const InlineScriptHash> m_inline_hashes;
};

// The configuration of this program.
ShellConfig larkspire_config();
// The context from the configuration and the page embedded at build time.
ShellContext build_shell_context();

// The MIME type served for a path, by its extension.
std::string content_type_for(std::string_view path);
// The built asset of the script sandbox's worker, served with its own policy.
bool is_sandbox_worker(std::string_view path);

} // namespace lk::shell::gtk
