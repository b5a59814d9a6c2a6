#pragma once

#include "document/label_index.h"

namespace quorvel {

/// The messages of a document by their labels, kept between its states, so that what a message answers is
/// found in the same time however long the thread is. A message without a label is not held.
class MessageLabelIndex : public LabelIndex {
public:
    MessageLabelIndex() : LabelIndex({.kind = NodeKind::Message, .skips_empty = true}) {}
};

}  // namespace quorvel
