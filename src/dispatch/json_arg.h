#pragma once

#include "support/json.h"
#include "support/json_record.h"
#include "support/result.h"

namespace lk::dispatch {

// How a command argument of type T is read from its JSON value: by default the
// typed value reader (texts, booleans, integers named "u32", "i64"..., f64, free
// values, lists, and every type with a `JsonCodec`), whose messages the failures
// carry. Types read otherwise add their own specialisations.
template <typename T>
struct JsonArg {
    static Result<T, ValueError> read(const Json& value) { return read_json_value<T>(value); }
};

} // namespace lk::dispatch
