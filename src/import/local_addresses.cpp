/*
 * Resolves the addresses in a document's spans and nodes against its base and blanks those that
 * turn out to be local. The loop goes by id rather than through the tree, so detaching a node does
 * not disturb it.
 */
#include "import/local_addresses.h"

#include "foundation/paths.h"
#include "foundation/resolve_url.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

void confine(InlineSpan& span, std::string_view base)
{
    if (span.kind == InlineKind::Image)
        span.set_src(address_off_this_machine(span.src(), base));
    if (span.kind == InlineKind::Image || span.kind == InlineKind::Link)
        span.set_href(address_off_this_machine(span.href(), base));
    // This follows the rewriting above, so that it also catches a link whose address was just
    // blanked; an image stays an image.
    if (span.kind == InlineKind::Link && span.href().empty())
        span.kind = InlineKind::Text;
}

}  // namespace

std::string address_off_this_machine(std::string_view address, std::string_view base)
{
    if (address.empty() || address.starts_with('#'))
        return std::string(address);
    // The test is on the resolved address, so "pic.png" passes with a web base but not with a base
    // that makes it a file address.
    std::string resolved = resolve_url(base, address);
    if (starts_with_any_ci(resolved, {"file:", "/", "\\", "~"}) || looks_like_local_path(resolved))
        resolved.clear();
    return resolved;
}

void keep_off_this_machine(Document& doc, std::string_view base)
{
    for (NodeId id = 1; id < doc.next_id(); ++id) {
        Node& node = doc.edit(id);
        for (InlineSpan& span : node.spans)
            confine(span, base);
        if (node.kind == NodeKind::Image || node.kind == NodeKind::Page)
            node.set_src(address_off_this_machine(node.src(), base));
        if (node.kind == NodeKind::Include)
            doc.detach(id);
    }
}

}  // namespace quorvel
