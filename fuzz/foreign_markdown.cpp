// Reads any bytes as markup from a service, as a post's body is read, and lays it out. Whatever it holds, no
// address in what it became may lead to a file on this machine, and nothing may be transcluded.

#include "import/foreign_markdown.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "document/tree_walk.h"
#include "foundation/text.h"
#include "layout_sink.h"

namespace {

bool leads_here(std::string_view address)
{
    return quorvel::starts_with_any_ci(address, {"file:", "/", "\\", "~"});
}

bool stays_off_this_machine(const quorvel::Document& doc)
{
    using quorvel::InlineKind;
    using quorvel::NodeKind;
    for (const quorvel::NodeView node : quorvel::TreeWalk(doc, doc.root)) {
        if (node.kind == NodeKind::Include)
            return false;
        if ((node.kind == NodeKind::Image || node.kind == NodeKind::Page) && leads_here(node.src()))
            return false;
        for (const quorvel::InlineSpan& span : node.spans)
            if ((span.kind == InlineKind::Link && leads_here(span.href())) ||
                (span.kind == InlineKind::Image && leads_here(span.src())))
                return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view markdown(reinterpret_cast<const char*>(data), size);
    quorvel::Document doc;
    const quorvel::NodeId root = doc.create(quorvel::NodeKind::Doc);
    quorvel::append_foreign_markdown(doc, root, markdown, "https://lemmy.example/post/1");
    if (!stays_off_this_machine(doc))
        std::abort();
    quorvel::fuzz::lay_out(doc);
    return 0;
}
