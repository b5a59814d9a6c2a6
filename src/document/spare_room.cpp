#include "document/spare_room.h"

#include <cstddef>

namespace quorvel {
namespace {

/// Room for this many more children is kept: it costs less than a page.
constexpr std::size_t kSpareChildrenKept = 512;

}  // namespace

void fit_long_children(Document& doc, NodeId node)
{
    if (const NodeIds& children = doc.get(node).children_kept();
        children.capacity() - children.size() > kSpareChildrenKept)
        doc.edit(node).children.shrink_to_fit();
}

}  // namespace quorvel
