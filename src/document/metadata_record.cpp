/*
 * Decides whether a metadata block is a record of fields such as authors, dates and links, and
 * joins those fields into one line. Each run is classified by its kind, role and relation words;
 * one run that is neither a field nor plain white space makes the whole block an ordinary one. The
 * separators depend on a field and the field before it, so they are chosen in a single pass in
 * reading order.
 */
#include "document/metadata_record.h"

#include <algorithm>
#include <cstddef>

#include "document/node_building.h"
#include "document/text_queries.h"
#include "foundation/ascii.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

bool has_relation(const InlineSpan& span, std::string_view word)
{
    return (span.kind == InlineKind::Text || span.kind == InlineKind::Link) && rel_has(span.rel(), word);
}

bool fits_in_record(const InlineSpan& span)
{
    // Blank text between fields is allowed only without marks, and is dropped when the record is
    // shown.
    return is_metadata_field(span) ||
           (span.kind == InlineKind::Text && span.marks == 0 && is_blank(span.text, kXmlSpaces));
}

// An author after a date gives "1843 by Ada", and a date after an author gives "by Ada · 1843".
std::string_view glue_before(const InlineSpan& field, const InlineSpan* previous_field)
{
    if (!is_author_span(field))
        return previous_field ? " · " : "";
    if (!previous_field)
        return "by ";
    return is_author_span(*previous_field) ? ", " : " by ";
}

}  // namespace

bool is_author_span(const InlineSpan& span)
{
    return has_relation(span, "author");
}

bool is_date_field_span(const InlineSpan& span)
{
    return has_relation(span, "published") || has_relation(span, "updated");
}

bool is_metadata_field(const InlineSpan& span)
{
    if (span.kind == InlineKind::Link || is_author_span(span) || is_date_field_span(span))
        return true;
    return span.kind == InlineKind::Text && span.role == InlineRole::Metadata && !span.rel().empty();
}

bool metadata_is_record(NodeView node)
{
    // The first test also holds for a block without runs, so the second is needed to rule out
    // empty and blank blocks.
    return node.kind == NodeKind::Metadata && std::ranges::all_of(node.spans, fits_in_record) &&
           std::ranges::any_of(node.spans, is_metadata_field);
}

RecordGlue record_glue(NodeView node)
{
    RecordGlue record;
    if (!metadata_is_record(node))
        return record;
    record.glue.resize(node.spans.size());
    record.is_field.resize(node.spans.size());

    const InlineSpan* previous_field = nullptr;
    for (std::size_t index = 0; index < node.spans.size(); ++index) {
        const InlineSpan& span = node.spans[index];
        if (!is_metadata_field(span))
            continue;
        record.glue[index] = glue_before(span, previous_field);
        record.is_field[index] = true;
        // Only fields are remembered, so blank runs between two authors do not hide that the
        // second follows the first.
        previous_field = &span;
    }
    return record;
}

std::string record_text(NodeView node)
{
    const RecordGlue record = record_glue(node);
    // Empty vectors mean that the node is no record: a record has at least one field, and so at
    // least one entry.
    if (record.is_field.empty())
        return plain_text(node);

    std::string text;
    for (std::size_t index = 0; index < node.spans.size(); ++index)
        if (record.is_field[index])
            text.append(record.glue[index]).append(node.spans[index].text);
    return text;
}

}  // namespace quorvel
