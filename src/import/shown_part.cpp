#include "import/shown_part.h"

#include "foundation/numbers.h"
#include "foundation/text.h"

namespace quorvel {

void note_shown_part(Document& doc, std::uint64_t shown, std::string_view whole)
{
    const NodeId note = doc.create(NodeKind::Paragraph);
    doc.append_text(note, concat({"Only the first ", format_byte_size(shown), " of ", whole,
                                  " are shown: the whole is too large to open."}));
    doc.insert_child(doc.root, 0, note);
}

}  // namespace quorvel
