/*
 * Fills "{name}" placeholders in one left-to-right pass that appends to a new string, so an
 * inserted value is never scanned for placeholders itself.
 */
#include "support/message.h"

namespace lk {

std::string fill_placeholders(
    std::string_view text, std::initializer_list<std::pair<std::string_view, std::string_view>> values)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '{') {
            std::size_t close = text.find('}', i + 1);
            if (close != std::string_view::npos) {
                std::string_view name = text.substr(i + 1, close - i - 1);
                bool replaced = false;
                for (const auto& [key, value] : values) {
                    if (key == name) {
                        out += value;
                        replaced = true;
                        break;
                    }
                }
                // Without a match only the '{' is copied and the scan resumes right after it. In
                // "{a{b}" the lookup of "a{b" fails, yet "{b}" is still found.
                if (replaced) {
                    i = close + 1;
                    continue;
                }
            }
        }
        out += text[i++];
    }
    return out;
}

} // namespace lk
