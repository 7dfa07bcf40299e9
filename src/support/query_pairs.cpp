/*
 * Splits the text at each '&' and every piece at its first '=', so "a=1&&b=x=y" gives a with "1"
 * and b with "x=y".
 */
#include "support/query_pairs.h"

namespace lk {

std::vector<QueryPair> split_query_pairs(std::string_view text)
{
    std::vector<QueryPair> pairs;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find('&', start);
        if (end == std::string_view::npos)
            end = text.size();
        auto piece = text.substr(start, end - start);
        if (!piece.empty()) {
            auto equals = piece.find('=');
            if (equals == std::string_view::npos)
                pairs.push_back({piece, {}});
            else
                pairs.push_back({piece.substr(0, equals), piece.substr(equals + 1)});
        }
        // After the last piece end is the text's size, so start passes it and the loop stops.
        start = end + 1;
    }
    return pairs;
}

} // namespace lk
