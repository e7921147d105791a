#pragma once
// The per-invocation context every command receives.
#include <functional>
#include <optional>
#include <string>

#include "core/io.hpp"

namespace orvo::api {
class Session;
}

namespace orvo {

struct Context {
  Io& io;
  std::optional<std::string> output;         // --output; "table" when absent
  std::optional<std::string> ad_account_id;  // --ad-account-id or AD_ACCOUNT_ID
  std::optional<std::string> business_id;    // --business-id or BUSINESS_ID
  api::Session* session = nullptr;           // the host's session of this invocation
  // The host holds a command's output until the command ends, so that a command cut short
  // leaves nothing half-printed; a command calls this once nothing can cut it short any more,
  // and its output then passes straight on instead of taking memory.
  std::function<void()> release_output = {};

  std::string output_format() const { return output.value_or("table"); }
};

}  // namespace orvo
