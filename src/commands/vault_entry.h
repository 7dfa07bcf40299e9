#pragma once

#include <optional>
#include <string>

#include "dispatch/command.h"
#include "support/result.h"

namespace lk::commands {

// The page's vault document (kv "vault") is sealed at rest with this computer's key.

// The document as the page wrote it. One kept in the clear by an older version
// is sealed in its place on the way.
dispatch::ArgResult<std::string> read_vault_entry(dispatch::CommandContext& context, std::string stored);

// The stored form of the page's document; `previous` is the stored text it replaces.
dispatch::ArgResult<std::string> seal_vault_entry(
    dispatch::CommandContext& context, const std::string& plain, const std::optional<std::string>& previous);

} // namespace lk::commands
