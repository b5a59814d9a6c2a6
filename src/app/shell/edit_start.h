#pragma once

#include "app/shell/ids.h"
#include "document/caret.h"
#include "document/document.h"

namespace quorvel::app {

/// The focused view's document and selection as an edit found them.
struct EditStart {
    Document doc;
    Selection selection;
};

/// What a drag that may change a document found, until it ends and its undo step is known.
struct DragEdit {
    BufferId buffer = kNoBuffer;
    EditStart start;
};

}  // namespace quorvel::app
