/*
 * Prepares a list of secret values and replaces each occurrence in a sample's header values and
 * body.
 */
#include "load/secret_redaction.h"

#include <algorithm>

namespace lk::load {

namespace {

void redact_text(std::string& text, const std::vector<std::string>& secrets)
{
    for (const auto& secret : secrets) {
        // Resumes after the inserted text, so a secret that occurs within it cannot loop forever.
        // Secrets must not be empty.
        for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at + redacted_text.size()))
            text.replace(at, secret.size(), redacted_text);
    }
}

} // namespace

std::vector<std::string> secret_list(std::vector<std::string> values)
{
    std::erase_if(values, [](const std::string& value) { return value.empty(); });
    // Longest first: with "abc" before "abc123", the tail "123" would stay readable.
    std::sort(values.begin(), values.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

void redact_sample(ErrorSample& sample, const std::vector<std::string>& secrets)
{
    if (secrets.empty())
        return;
    for (auto& header : sample.headers)
        redact_text(header.second, secrets);
    redact_text(sample.body, secrets);
}

} // namespace lk::load
