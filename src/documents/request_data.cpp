/*
 * Supplies the default request and body from their member initialisers, and writes a request as
 * JSON, appended or returned.
 */
#include "documents/request_data.h"

namespace lk::documents {

RequestData default_request_data() { return RequestData {}; }

Body default_body() { return Body {}; }

void write_request_data(const RequestData& request, std::string& out) { append_json_text(out, request); }

std::string write_request_data(const RequestData& request) { return write_json_text(request); }

} // namespace lk::documents
