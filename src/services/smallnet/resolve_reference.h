#pragma once

#include <string>
#include <string_view>

namespace quorvel {

/// Whether the address is one of Gemini, Gopher, Spartan, Nex or Finger.
bool is_smallnet_url(std::string_view address);

/// Resolves a reference by the rules of the base's protocol; empty when that protocol has none.
std::string resolve_smallnet_url(std::string_view base, std::string_view reference);

}  // namespace quorvel
