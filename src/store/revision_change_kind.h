#pragma once

#include <string_view>

#include "store/stored_records.h"

namespace quorvel {

/// How a revision differs from its parent.
enum class RevisionChange {
    Original,
    Created,
    Unknown,  ///< One of the two could not be read, or is too long to compare.
    SameContent,
    NonText,
    TextInserted,
    TextDeleted,
    TextEdited,
};

std::string_view revision_change_label(RevisionChange change);

/// Whether `revision_change` must read and compare texts to answer.
bool needs_comparison(const StoredRevision& revision);

/// What a revision of the document with this key changed.
RevisionChange revision_change(std::string_view key, const StoredRevision& revision);

}  // namespace quorvel
