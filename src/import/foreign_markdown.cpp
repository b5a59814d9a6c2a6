#include "import/foreign_markdown.h"

#include <string>

#include "document/subtree_copy.h"
#include "foundation/text.h"
#include "import/local_addresses.h"
#include "markup/markup.h"

namespace quorvel {

void append_foreign_markdown(Document& doc, NodeId parent, std::string_view markdown, std::string_view base)
{
    // The line feed keeps a leading rule from being read as front matter.
    Document foreign = parse_markup(concat({"\n", markdown}));
    keep_off_this_machine(foreign, base);
    for (const NodeId block : foreign.get(foreign.root).children)
        copy_subtree(foreign, block, doc, parent);
}

}  // namespace quorvel
