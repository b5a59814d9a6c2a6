#pragma once

#include <string>
#include <unordered_set>

#include "document/document.h"

// Node ids change whenever a document is read again, so a folded section is remembered by a key.

namespace quorvel {

/// "label:" and the label of the section or of its first heading; else "path:" and its position in the tree,
/// as in "path:1.2". Empty for `kNoNode`.
std::string section_stable_key(const Document& doc, NodeId id);

/// The sections and articles that have one of the keys.
std::unordered_set<NodeId> folds_keys_to_ids(const Document& doc,
                                             const std::unordered_set<std::string>& keys);

std::unordered_set<std::string> folds_ids_to_keys(const Document& doc, const std::unordered_set<NodeId>& ids);

}  // namespace quorvel
