#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/nostr_identifiers.h"

namespace quorvel {

// Keys and event ids are held as 64 hexadecimal digits in lower case.

/// Whether the text names a key, an event, a group or a view of Nostr. "nostr:" before it is optional.
bool is_nostr_ref(std::string_view text);

bool is_nostr_messages_ref(std::string_view text);

/// The address of a group on a "wss://" relay; empty if either is unusable.
std::string nostr_group_ref(std::string_view relay, std::string_view group_id);

/// A tag of an event: its name, then its values.
using NostrTag = std::vector<std::string>;

/// The first tag of that name that has a value, or null.
const NostrTag* first_tag(const std::vector<NostrTag>& tags, std::string_view name);

}  // namespace quorvel
