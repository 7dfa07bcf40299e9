#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/message.h"

namespace lk::postman {

// The names leading to a thing (collection, folders, request); shown joined with " › ".
using Place = std::vector<std::string>;

// Where the conversions report what they could not carry over. The import run
// implements it over its report; conversions only call it, on the run's thread.
class ConversionNotes {
public:
    virtual ~ConversionNotes() = default;

    // The language the run's messages are written in.
    virtual Lang language() const = 0;
    // One warning about the thing at the place.
    virtual void add_warning(const Place& place, std::string message) = 0;
    // A feature of the source the program does not have: `feature` is already in
    // the run's language; `note` is the explanation in both.
    virtual void note_unsupported(
        std::string feature, std::uint64_t count, const Message& note, const Place& place) = 0;
    // A request keeps Postman settings it does not apply; `keys` in the object's order.
    virtual void note_kept_settings(const Place& place, const std::vector<std::string>& keys) = 0;
};

} // namespace lk::postman
