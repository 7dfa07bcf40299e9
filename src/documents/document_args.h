#pragma once

// Documents as command arguments: `context.arg<documents::RequestData>("data")`,
// read by their `JsonRead` through the default `JsonArg`. Failures are the value
// readers' messages, which the dispatcher wraps as
// "invalid args `key` for command `name`: <message>".

#include "dispatch/json_arg.h"
#include "documents/auth.h"
#include "documents/folder_data.h"
#include "documents/request_data.h"
