#include "app/views/left_place.h"

#include <string_view>

#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/views/pane.h"
#include "app/views/view_layout.h"
#include "foundation/checksums.h"
#include "foundation/hash_mix.h"

namespace quorvel::app {
namespace {

/// Tells the text of a node from that of any other, so that a page read again is known to hold the node
/// that was left under the same id.
std::uint64_t text_print(const Document& doc, NodeId id)
{
    if (!doc.has(id))
        return 0;
    const Node& node = doc.get(id);
    auto print = static_cast<std::size_t>(node.kind);
    for (const InlineSpan& span : node.spans)
        mix_hash(print, fnv1a_hash(std::string_view(span.text)));
    return print | 1;
}

}  // namespace

LeftPlace leave_place(App& app, Pane& pane, double scroll)
{
    // Taken as a view that stays in sight takes it when its size changes.
    const ViewAnchor place = place_to_keep(app, pane);
    return {.caret = place.caret,
            .offset = place.offset,
            .scroll = scroll,
            .text = place.valid ? text_print(doc_of(app, pane), place.caret.node) : 0};
}

void return_to_left_place(App& app, Pane& pane, const LeftPlace& left, double scroll)
{
    const bool there = left.text != 0 && left.scroll == scroll &&
                       left.text == text_print(doc_of(app, pane), left.caret.node);
    pane.anchor = there ? ViewAnchor{pane.buffer, left.caret, left.offset, true} : ViewAnchor{};
    // The next change of size or zoom keeps this place again, not the line that this width or zoom puts
    // at the top.
    pane.kept_place = {.anchor = pane.anchor};
}

}  // namespace quorvel::app
