#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace lk::postman {

// Who a written file belongs to: the collection's own definition, an item, or
// no item (a file carried over unchanged from an earlier read).
struct CollectionOwner {
    bool operator==(const CollectionOwner&) const = default;
};
struct KeptOwner {
    bool operator==(const KeptOwner&) const = default;
};
using V3FileOwner = std::variant<CollectionOwner, std::string, KeptOwner>;

struct V3File {
    std::string path;
    std::string text;
    V3FileOwner owner;
};

// The files of a collection as the folder writer renders them.
struct V3Files {
    std::vector<V3File> entries;
    V3FileOwner owner = CollectionOwner {};
};

// Appends a file with the current owner.
void add_v3_file(V3Files& files, std::string path, std::string text);

} // namespace lk::postman
