#pragma once

#include <string>
#include <string_view>

namespace quorvel {

/// The address resolved against `base`, unless it would reach this machine: a file address, an absolute or
/// home path, or a relative one where there is no base to resolve it. Such an address gives "". Anchors
/// within the document are kept.
std::string address_off_this_machine(std::string_view address, std::string_view base);

}  // namespace quorvel
