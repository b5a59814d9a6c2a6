#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "document/caret.h"

// The changes to one block's spans from which the edits of text are made.

namespace quorvel {

/// Whether the span's text only stands for something else: an image, a formula or a footnote. Such a span is
/// never typed into, cut in two or restyled.
bool is_object(const InlineSpan& span);

/// Whether the span would still be saved without any text, from its source or its target.
bool outlives_its_text(const InlineSpan& span);

/// Types into the caret's span, which must exist, and moves the caret past the text.
void insert_in_span(Node& node, Caret& caret, std::string_view text);

/// Makes the caret's place a boundary between spans, and answers the index of the first span after it.
std::size_t split_span(Node& node, Caret caret);

/// Removes and answers all that follows the caret.
InlineSpans take_spans_after(Node& node, Caret caret);

void append_spans(Node& node, InlineSpans spans);

/// Erases the text of a range. Every span keeps its index; one that `outlives_its_text` is made plain once it
/// has been emptied.
void erase_range_in_node(Node& node, CaretRange range);

/// Removes the spans that have neither text nor target.
void compact_spans(Node& node);

/// Does the same while the caret keeps its place. If its span goes it enters a plain neighbour, and where
/// there is none the span stays: typing there must not extend a link or code next to it. A long block is
/// swept only where it changed since `swept` was kept, which is then kept again: its document's own.
void compact_spans(Node& node, Caret& caret, SweptRuns& swept);

/// Keeps the runs of the document's longest block as swept where that block is long and holds no run with
/// neither text nor target, as a block just read does, so that the first edit in it reads only the chunks
/// it writes, not a million runs.
void note_swept_runs(Document& doc);

}  // namespace quorvel
