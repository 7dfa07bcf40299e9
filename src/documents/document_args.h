#pragma once

// Documents as command arguments: `context.arg<documents::RequestData>("data")`.
// Failures are the value readers' messages, which the dispatcher wraps as
// "invalid args `key` for command `name`: <message>".

#include <vector>

#include "dispatch/json_arg.h"
#include "documents/auth.h"
#include "documents/folder_data.h"
#include "documents/request_data.h"
#include "support/json_record.h"

namespace lk::documents {

template <typename T>
inline constexpr bool is_document_record = false;
template <>
inline constexpr bool is_document_record<RequestData> = true;
template <>
inline constexpr bool is_document_record<Body> = true;
template <>
inline constexpr bool is_document_record<KeyValue> = true;
template <>
inline constexpr bool is_document_record<FormField> = true;
template <>
inline constexpr bool is_document_record<Auth> = true;
template <>
inline constexpr bool is_document_record<Scripts> = true;
template <>
inline constexpr bool is_document_record<RequestSettings> = true;
template <>
inline constexpr bool is_document_record<RequestProtocol> = true;
template <>
inline constexpr bool is_document_record<SavedMessage> = true;
template <>
inline constexpr bool is_document_record<Variable> = true;
template <>
inline constexpr bool is_document_record<FolderData> = true;
template <>
inline constexpr bool is_document_record<CollectionData> = true;

} // namespace lk::documents

namespace lk::dispatch {

template <typename T>
    requires documents::is_document_record<T>
struct JsonArg<T> {
    static Result<T, ValueError> read(const Json& value) { return read_json_value<T>(value); }
};

} // namespace lk::dispatch
