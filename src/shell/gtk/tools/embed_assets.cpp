// Build-time tool: writes a C++ source holding every file of the built page,
// brotli-compressed, keyed by its absolute path, with the content-security hashes
// of its scripts. A missing page folder gives an empty table (a core-only build).
//
// usage: embed_assets <page folder> <output .cpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <brotli/encode.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

namespace fs = std::filesystem;

namespace {

struct Asset {
    std::string key;
    std::string bytes;
    std::string compressed;
};

struct InlineHash {
    std::string page;
    std::string hash;
};

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string compress(const std::string& bytes)
{
    std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
    std::size_t size = out.size();
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
            reinterpret_cast<const std::uint8_t*>(bytes.data()), &size, reinterpret_cast<std::uint8_t*>(out.data()))) {
        std::fputs("embed_assets: brotli compression failed\n", stderr);
        std::exit(1);
    }
    out.resize(size);
    return out;
}

// "'sha256-<base64 of the digest>'"
std::string csp_hash(const std::string& bytes)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    unsigned char encoded[64] = {};
    int length = EVP_EncodeBlock(encoded, digest, SHA256_DIGEST_LENGTH);
    return "'sha256-" + std::string(reinterpret_cast<char*>(encoded), length) + "'";
}

// The bodies of the script elements that have no src attribute.
std::vector<std::string> inline_scripts(const std::string& html)
{
    std::vector<std::string> bodies;
    std::size_t at = 0;
    while ((at = html.find("<script", at)) != std::string::npos) {
        std::size_t open_end = html.find('>', at);
        if (open_end == std::string::npos)
            break;
        std::size_t close = html.find("</script>", open_end);
        if (close == std::string::npos)
            break;
        std::string tag = html.substr(at, open_end - at);
        if (tag.find(" src=") == std::string::npos)
            bodies.push_back(html.substr(open_end + 1, close - open_end - 1));
        at = close + 9;
    }
    return bodies;
}

std::string cpp_string(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string byte_array(const std::string& name, const std::string& bytes)
{
    std::ostringstream out;
    out << "alignas(8) const unsigned char " << name << "[] = {";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i % 24 == 0)
            out << "\n    ";
        out << static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << ',';
    }
    if (bytes.empty())
        out << "0";
    out << "\n};\n";
    return out.str();
}

std::string generate(const fs::path& root)
{
    std::vector<Asset> assets;
    std::vector<std::string> script_hashes;
    std::vector<InlineHash> inline_hashes;
    if (fs::is_directory(root)) {
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file())
                continue;
            Asset asset;
            asset.key = "/" + fs::relative(entry.path(), root).generic_string();
            asset.bytes = read_file(entry.path());
            asset.compressed = compress(asset.bytes);
            auto extension = entry.path().extension().string();
            if (extension == ".js" || extension == ".mjs")
                script_hashes.push_back(csp_hash(asset.bytes));
            if (extension == ".html") {
                for (const auto& body : inline_scripts(asset.bytes))
                    inline_hashes.push_back({asset.key, csp_hash(body)});
            }
            assets.push_back(std::move(asset));
        }
    }
    std::sort(assets.begin(), assets.end(), [](const Asset& a, const Asset& b) { return a.key < b.key; });
    std::sort(script_hashes.begin(), script_hashes.end());

    std::ostringstream out;
    out << "// Generated from the built page at build time; do not edit.\n"
        << "#include \"shell/gtk/embedded_assets.h\"\n\nnamespace lk::shell::gtk {\nnamespace {\n\n";
    for (std::size_t i = 0; i < assets.size(); ++i)
        out << byte_array("asset_" + std::to_string(i), assets[i].compressed);
    out << "\nconst EmbeddedAsset assets[] = {\n";
    for (std::size_t i = 0; i < assets.size(); ++i) {
        out << "    {" << cpp_string(assets[i].key) << ", {asset_" << i << ", " << assets[i].compressed.size() << "}, "
            << assets[i].bytes.size() << "},\n";
    }
    if (assets.empty())
        out << "    {\"\", {}, 0},\n";
    out << "};\n\nconst std::string_view script_hashes[] = {\n";
    for (const auto& hash : script_hashes)
        out << "    " << cpp_string(hash) << ",\n";
    if (script_hashes.empty())
        out << "    \"\",\n";
    out << "};\n\nconst InlineScriptHash inline_hashes[] = {\n";
    for (const auto& hash : inline_hashes)
        out << "    {" << cpp_string(hash.page) << ", " << cpp_string(hash.hash) << "},\n";
    if (inline_hashes.empty())
        out << "    {\"\", \"\"},\n";
    out << "};\n\n} // namespace\n\n"
        << "std::span<const EmbeddedAsset> embedded_assets() { return {assets, " << assets.size() << "}; }\n"
        << "std::span<const std::string_view> embedded_script_hashes() { return {script_hashes, "
        << script_hashes.size() << "}; }\n"
        << "std::span<const InlineScriptHash> embedded_inline_hashes() { return {inline_hashes, "
        << inline_hashes.size() << "}; }\n\n} // namespace lk::shell::gtk\n";
    return out.str();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: embed_assets <page folder> <output .cpp>\n", stderr);
        return 2;
    }
    std::string text = generate(argv[1]);
    fs::path output = argv[2];
    // Rewritten only when it changed, so an unchanged page compiles nothing.
    if (fs::exists(output) && read_file(output) == text)
        return 0;
    fs::path temporary = output;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) {
            std::fputs("embed_assets: cannot write the output\n", stderr);
            return 1;
        }
    }
    fs::rename(temporary, output);
    return 0;
}
