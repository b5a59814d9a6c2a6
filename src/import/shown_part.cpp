#include "import/shown_part.h"

#include <string>

#include "foundation/numbers.h"
#include "foundation/text.h"

namespace quorvel {

namespace {

void put_note_on_top(Document& doc, std::string_view text)
{
    const NodeId note = doc.create(NodeKind::Paragraph);
    doc.append_text(note, text);
    doc.insert_child(doc.root, 0, note);
}

}  // namespace

void note_shown_part(Document& doc, std::uint64_t shown, std::string_view whole)
{
    put_note_on_top(doc, concat({"Only the first ", format_byte_size(shown), " of ", whole,
                                 " are shown: the whole is too large to open."}));
}

void note_stray_bytes(Document& doc, std::size_t stray)
{
    const bool one = stray == 1;
    put_note_on_top(doc,
                    concat({"This file is UTF-8 but for ", std::to_string(stray), one ? " byte" : " bytes",
                            one ? ", which is shown as the Windows-1252 character it stands for."
                                : ", which are shown as the Windows-1252 characters they stand for."}));
}

}  // namespace quorvel
