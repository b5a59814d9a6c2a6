#pragma once

#include <string>
#include <string_view>

#include "document/document.h"

namespace quorvel {

/// The address resolved against `base`, unless it would reach this machine: a file address, an absolute or
/// home path, or a relative one where there is no base to resolve it. Such an address gives "". Anchors
/// within the document are kept.
std::string address_off_this_machine(std::string_view address, std::string_view base);

/// Keeps a document from outside off this machine: each of its addresses becomes `address_off_this_machine`
/// of itself, a link that leads nowhere then is its words alone, and its transclusions go.
void keep_off_this_machine(Document& doc, std::string_view base);

}  // namespace quorvel
