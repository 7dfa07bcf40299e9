#pragma once

#include <optional>
#include <string>

#include "documents/auth.h"
#include "support/json.h"

namespace lk::exporting {

// Writes the stored scripts into the object's "event" list. A script that still
// reads as the kept events of its kind gave it leaves those events untouched;
// an edited one replaces them with one event (keeping the first one's other
// keys); an emptied one removes them. Events of other kinds stay. A list left
// empty is removed; a new list goes at the end of the object.
void write_script_events(Json& object, const documents::Scripts& scripts);

// The code of one Postman event as the import reads it: "exec" as a text or its
// lines; none when the event has no script.
std::optional<std::string> event_code(const Json& event);

} // namespace lk::exporting
