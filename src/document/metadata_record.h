#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"

namespace quorvel {

/// Whether the span is text or a link that names an author.
bool is_author_span(const InlineSpan& span);

/// Whether the span is text or a link that gives a date of publication or of an update.
bool is_date_field_span(const InlineSpan& span);

/// Whether the span can be a field of a record: an author, a date, a link, or metadata text with a `rel`.
bool is_metadata_field(const InlineSpan& span);

/// Whether the node is a record: a metadata block of fields with nothing but white space between them.
bool metadata_is_record(NodeView node);

/// How a record is shown. Each vector has an entry for every span, or none if the node is not a record.
struct RecordGlue {
    std::vector<std::string_view> glue;  ///< What stands before the span; the views never dangle.
    std::vector<bool> is_field;          ///< Spans that are not fields are not shown.
};

/// Chooses the words and separators that join the fields of a record.
RecordGlue record_glue(NodeView node);

/// A record as one line, such as "by Ada, Mary · 1843"; any other node as its plain text.
std::string record_text(NodeView node);

}  // namespace quorvel
