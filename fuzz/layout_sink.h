#pragma once

#include "document/document.h"

// What the readers' fuzzers do with the document they read: lay it out as a window would show it.
namespace quorvel {

class FontSet;

namespace fuzz {

/// The default fonts at 16 pixels, on a software renderer that needs no display. Aborts if none loads.
FontSet& fonts();

/// Lays the document out at a narrow and at a wide view, as a window would.
void lay_out(const Document& doc);

}  // namespace fuzz
}  // namespace quorvel
