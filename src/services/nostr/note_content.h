#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"
#include "services/nostr/nostr_ref.h"

namespace quorvel {

/// Display names by lower-case public key.
using NostrNames = std::map<std::string, std::string, std::less<>>;

/// Appends the text of a note under `parent`: paragraphs with links to web addresses, notes and people
/// (by their names where known), placeholders for media, and the pictures as image blocks after their
/// paragraph. The tags give media descriptions ("imeta") and the targets of "#[n]" references.
void nostr_append_content(Document& doc, NodeId parent, std::string_view content,
                          const std::vector<NostrTag>& tags, const NostrNames& names);

/// The public keys that the text's "nostr:" references name, in order, repeats kept.
std::vector<std::string> nostr_mentioned_pubkeys(std::string_view text);

}  // namespace quorvel
