#include "import/foreign_markdown.h"

#include <string>

#include "document/subtree_copy.h"
#include "foundation/text.h"
#include "import/local_addresses.h"
#include "markup/markup.h"

namespace quorvel {
namespace {

void confine(InlineSpan& span, std::string_view base)
{
    if (span.kind == InlineKind::Image)
        span.set_src(address_off_this_machine(span.src(), base));
    if (span.kind == InlineKind::Image || span.kind == InlineKind::Link)
        span.set_href(address_off_this_machine(span.href(), base));
    if (span.kind == InlineKind::Link && span.href().empty())
        span.kind = InlineKind::Text;
}

}  // namespace

void append_foreign_markdown(Document& doc, NodeId parent, std::string_view markdown, std::string_view base)
{
    // The line feed keeps a leading rule from being read as front matter.
    Document foreign = parse_markup(concat({"\n", markdown}));
    for (NodeId id = 1; id < foreign.next_id(); ++id) {
        Node& node = foreign.edit(id);
        for (InlineSpan& span : node.spans)
            confine(span, base);
        if (node.kind == NodeKind::Image || node.kind == NodeKind::Page)
            node.set_src(address_off_this_machine(node.src(), base));
        if (node.kind == NodeKind::Include)
            foreign.detach(id);
    }
    for (const NodeId block : foreign.get(foreign.root).children)
        copy_subtree(foreign, block, doc, parent);
}

}  // namespace quorvel
