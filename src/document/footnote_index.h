#pragma once

#include "document/label_index.h"

namespace quorvel {

/// The footnotes of a document by label, kept between its states. Its answers are those of
/// `find_footnote`, the first note made of those labelled alike, ASCII case aside.
class FootnoteIndex : public LabelIndex {
public:
    FootnoteIndex() : LabelIndex({.kind = NodeKind::Footnote, .ignores_case = true}) {}
};

}  // namespace quorvel
