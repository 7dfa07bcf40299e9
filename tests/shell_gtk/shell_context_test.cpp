/*
 * Checks how the shell serves its embedded page: lookup of compressed assets by path, the content
 * security policy given for each path, and the program's fixed configuration. Most cases use a
 * small context built by the fixture from known texts, so the expected bodies and hashes are known
 * exactly. The last test instead takes the assets and hashes embedded in the build and checks that
 * they agree with one another.
 */
#include <gtest/gtest.h>

#include <brotli/encode.h>

#include "shell/gtk/shell_context.h"

namespace lk::shell::gtk {
namespace {

std::vector<unsigned char> compress(std::string_view text)
{
    // Brotli's own upper bound for the input size, with a few bytes to spare, so the output fits.
    std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
    // `size` goes in as the capacity and comes back as the number of bytes written, which is why
    // `out` is cut to it afterwards.
    std::size_t size = out.size();
    EXPECT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
        reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data()));
    out.resize(size);
    return out;
}

class ShellContextTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so the texts must come before their compressed
    // bytes, and both before `assets` and `context`, which are built from them.
    const std::string html = "<!doctype html><script>boot()</script>";
    const std::string script = "console.log('main')";
    std::vector<unsigned char> html_bytes = compress(html);
    std::vector<unsigned char> script_bytes = compress(script);
    // The last value of an entry is the length of the decompressed text, not of the stored bytes.
    std::vector<EmbeddedAsset> assets {
        {"/assets/index-abcdefgh.js", script_bytes, script.size()},
        {"/index.html", html_bytes, html.size()},
    };
    std::vector<std::string_view> hashes {"'sha256-AAA='", "'sha256-BBB='"};
    std::vector<InlineScriptHash> inline_hashes {{"/index.html", "'sha256-INLINE='"}};
    ShellContext context {larkspire_config(), assets, hashes, inline_hashes};
};

TEST_F(ShellContextTest, serves_each_asset_decompressed_only_under_its_exact_path)
{
    struct Case {
        std::string_view path;
        std::optional<std::string> body;
        std::string type;
    };
    // A case without a body expects no asset. The near misses show that case, a missing leading
    // slash, a trailing slash and a shortened name each prevent a match.
    const Case cases[] = {
        {.path = "/index.html", .body = html, .type = "text/html; charset=utf-8"},
        {.path = "/assets/index-abcdefgh.js", .body = script, .type = "text/javascript; charset=utf-8"},
        {.path = "/index.htm"},
        {.path = "/INDEX.html"},
        {.path = "index.html"},
        {.path = "/assets/index-abcdefgh.js/"},
        {.path = "/assets/"},
        {.path = ""},
    };
    for (const auto& test : cases) {
        auto served = context.asset(test.path);
        // This must be an ASSERT: when it holds, a served asset implies that `test.body` has a
        // value, so the dereference below is valid.
        ASSERT_EQ(served.has_value(), test.body.has_value()) << test.path;
        if (served) {
            EXPECT_EQ(served->bytes, *test.body) << test.path;
            EXPECT_EQ(served->content_type, test.type) << test.path;
        }
    }
}

TEST_F(ShellContextTest, a_corrupt_asset_is_not_served)
{
    // The path matches exactly, so only decompression can fail here. The result is then no asset
    // at all, rather than partial or empty bytes.
    std::vector<unsigned char> garbage {1, 2, 3, 4};
    std::vector<EmbeddedAsset> broken {{"/index.html", garbage, 40}};
    ShellContext broken_context {larkspire_config(), broken, {}, {}};
    EXPECT_FALSE(broken_context.asset("/index.html").has_value());
}

TEST_F(ShellContextTest, adds_every_script_hash_and_only_the_pages_own_inline_hash_to_script_src)
{
    // The shared hashes follow `'self'` in the order they were given, and the page's inline hash
    // comes last. `/other.html` has no entry in `inline_hashes`, so its policy must not carry the
    // hash of `/index.html`.
    EXPECT_EQ(context.content_security_policy("/index.html"),
        "default-src 'self'; script-src 'self' 'sha256-AAA=' 'sha256-BBB=' 'sha256-INLINE='; "
        "style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:; "
        "connect-src 'self' ipc:; frame-src 'self' blob: lkviz:; form-action 'none'");
    EXPECT_EQ(context.content_security_policy("/other.html").find("INLINE"), std::string::npos);
}

TEST_F(ShellContextTest, serves_the_script_sandbox_worker_with_eval_and_no_connections)
{
    // The policy depends on the file name in the path. `worker-` and `schemaWorker-` get the
    // sandbox policy with eval, while `jsonpathWorker-` does not, so containing "Worker" is not
    // enough.
    auto policy = context.content_security_policy("/assets/worker-Ab12.js");
    EXPECT_EQ(policy,
        "default-src 'none'; script-src 'self' 'unsafe-eval'; connect-src 'none'; worker-src 'none'; form-action "
        "'none'");
    EXPECT_EQ(context.content_security_policy("/assets/index-Ab12.js").find("unsafe-eval"), std::string::npos);
    EXPECT_EQ(context.content_security_policy("/assets/schemaWorker-Cd34.js"), policy);
    EXPECT_EQ(context.content_security_policy("/assets/jsonpathWorker-Cd34.js").find("unsafe-eval"), std::string::npos);
}

TEST(ShellConfigTest, carries_the_window_and_identity_of_the_program)
{
    auto config = larkspire_config();
    EXPECT_EQ(config.identifier, "dev.larkspire.Larkspire");
    EXPECT_EQ(config.version, "0.8.1");
    EXPECT_EQ(config.window.label, "main");
    EXPECT_EQ(config.window.title, "Larkspire");
    EXPECT_EQ(config.window.content, "/index.html");
    // Comparing pairs checks width and height in one expectation, in that order.
    EXPECT_EQ(std::pair(config.window.width, config.window.height), std::pair(1360, 860));
    EXPECT_EQ(std::pair(config.window.min_width, config.window.min_height), std::pair(960, 600));
}

TEST(EmbeddedPageTest, the_built_page_is_embedded_with_a_hash_per_script)
{
    auto assets = embedded_assets();
    // A build without embedded assets is valid, so the test is skipped instead of failing.
    if (assets.empty())
        GTEST_SKIP() << "this build has no built page";
    auto context = build_shell_context();
    auto index = context.asset("/index.html");
    ASSERT_TRUE(index.has_value());
    EXPECT_NE(index->bytes.find("<div id=\"root\">"), std::string::npos);
    std::size_t scripts = 0;
    // Looking up each asset through the context also proves that its embedded bytes decompress.
    // The scripts are counted to be compared with the number of hashes.
    for (const auto& asset : assets) {
        if (asset.path.ends_with(".js"))
            ++scripts;
        EXPECT_TRUE(context.asset(asset.path).has_value()) << asset.path;
    }
    EXPECT_EQ(embedded_script_hashes().size(), scripts);
    for (auto hash : embedded_script_hashes()) {
        EXPECT_TRUE(hash.starts_with("'sha256-")) << hash;
        // A SHA-256 digest is 32 bytes, or 44 characters of base64. With the 8 characters of
        // `'sha256-` and the closing quote that makes 53.
        EXPECT_EQ(hash.size(), 53u) << hash;
    }
    // An ASSERT, because the next line reads element 0.
    ASSERT_EQ(embedded_inline_hashes().size(), 1u);
    EXPECT_EQ(embedded_inline_hashes()[0].page, "/index.html");
}

} // namespace
} // namespace lk::shell::gtk
