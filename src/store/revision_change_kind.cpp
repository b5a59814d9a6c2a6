/*
 * Classifies what a revision changed by comparing it with its parent, from the cheapest test to
 * the dearest. The revision's own fields settle the cases without a parent, then the stored forms
 * are compared, and only if they differ are both parsed and reduced to plain text. The database
 * must be ready for calls that need a comparison.
 */
#include "store/revision_change_kind.h"

#include <stdexcept>
#include <string>

#include "import/format_choice.h"
#include "markup/plain_text.h"
#include "store/database.h"

namespace quorvel {
namespace {

/// Longer texts would stall the frame that compares them.
constexpr std::int64_t kMaxComparedBytes = 65536;

// Matches each byte of the part at its first chance, so one pass is enough: "ac" is found in
// "abc". An empty part is found in any text.
bool is_subsequence(std::string_view part, std::string_view whole)
{
    for (const char byte : whole) {
        if (part.starts_with(byte))
            part.remove_prefix(1);
    }
    return part.empty();
}

RevisionChange text_change(std::string_view before, std::string_view after)
{
    // Equal texts must be caught first, since each is a subsequence of the other and they would
    // pass for an insertion.
    if (before == after)
        return RevisionChange::NonText;
    // The added bytes may be scattered: "cat" to "chat" is an insertion, the reverse a deletion,
    // and "cat" to "cut" an edit.
    if (is_subsequence(before, after))
        return RevisionChange::TextInserted;
    return is_subsequence(after, before) ? RevisionChange::TextDeleted : RevisionChange::TextEdited;
}

}  // namespace

std::string_view revision_change_label(RevisionChange change)
{
    switch (change) {
    case RevisionChange::Original: return "Original";
    case RevisionChange::Created: return "Created";
    case RevisionChange::SameContent: return "Same content";
    case RevisionChange::NonText: return "Non-text change";
    case RevisionChange::TextInserted: return "Text inserted";
    case RevisionChange::TextDeleted: return "Text deleted";
    case RevisionChange::TextEdited: return "Text edited";
    case RevisionChange::Unknown: break;
    }
    return "Changed";
}

bool needs_comparison(const StoredRevision& revision)
{
    return !revision.original && !revision.parent.empty();
}

RevisionChange revision_change(std::string_view key, const StoredRevision& revision)
{
    if (!needs_comparison(revision))
        return revision.original ? RevisionChange::Original : RevisionChange::Created;

    const auto before = database()->load_stored_document_revision(key, revision.parent, kMaxComparedBytes);
    const auto after = database()->load_stored_document_revision(key, revision.id, kMaxComparedBytes);
    if (!before || !after)
        return RevisionChange::Unknown;
    if (*before == *after)
        return RevisionChange::SameContent;
    // A stored form that is refused with this exception makes the answer Unknown instead of
    // failing the caller.
    try {
        return text_change(serialize_plain_text(parse_stored_document(*before)),
                           serialize_plain_text(parse_stored_document(*after)));
    } catch (const std::invalid_argument&) {
        return RevisionChange::Unknown;
    }
}

}  // namespace quorvel
