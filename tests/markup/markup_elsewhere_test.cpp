// What the markup writer makes of emphasis must read as the same emphasis in other Markdown readers too:
// cmark, the reference reader of the common syntax, reads each written paragraph back.

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include <cmark.h>
#include <gtest/gtest.h>

#include "document/kinds.h"
#include "document/node_building.h"
#include "document/tree_walk.h"
#include "format_cases.h"
#include "markup/markup.h"

namespace quorvel {
namespace {

// Seeds run from 0 to 1999, and std::mt19937 gives the same numbers for the same seed everywhere,
// so the seed named in a failure builds the same paragraph again.
constexpr std::uint32_t kParagraphs = 2000;

/// Each character that is not a blank, with a letter for the marks that it shows.
void append_marked(std::string& out, std::string_view text, Marks marks)
{
    // Marks go on each character rather than each run, so two readers may cut the text into runs
    // differently and still agree. Blanks are left out because the writer moves them across
    // delimiters: a plain "w1 " gives "wa1a".
    for (const char c : text) {
        if (c == ' ' || c == '\n')
            continue;
        out += c;
        out += static_cast<char>('a' + marks);
    }
}

std::string marked_in_document(const Document& doc)
{
    std::string out;
    for (const NodeView node : TreeWalk(doc, doc.root))
        for (const InlineSpan& span : node.spans)
            append_marked(out, span.text, effective_marks(span));
    return out;
}

std::string marked_by_cmark(const std::string& markdown)
{
    // The iterator walks the tree, so it is declared after the root and is therefore freed before
    // it.
    const std::unique_ptr<cmark_node, decltype(&cmark_node_free)> root(
        cmark_parse_document(markdown.data(), markdown.size(), CMARK_OPT_DEFAULT), cmark_node_free);
    const std::unique_ptr<cmark_iter, decltype(&cmark_iter_free)> iter(cmark_iter_new(root.get()),
                                                                       cmark_iter_free);
    std::string out;
    int strong = 0;
    int em = 0;
    for (cmark_event_type event; (event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE;) {
        cmark_node* node = cmark_iter_get_node(iter.get());
        // cmark gives a text node an ENTER event and no EXIT, so each text is appended once.
        // Strong and emphasis nodes give both, so the counters tell how many of each are open
        // around a text, even when nested.
        const int step = event == CMARK_EVENT_ENTER ? 1 : -1;
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_STRONG: strong += step; break;
        case CMARK_NODE_EMPH: em += step; break;
        case CMARK_NODE_TEXT:
            append_marked(out, cmark_node_get_literal(node),
                          static_cast<Marks>((strong > 0 ? kMarkStrong : 0) | (em > 0 ? kMarkEm : 0)));
            break;
        default: break;
        }
    }
    return out;
}

/// A paragraph typed with Ctrl+B and Ctrl+I on and off: words, each run beginning or ending with blanks or
/// neither, as long as runs meet at a blank.
Document typed_paragraph(std::mt19937& random)
{
    constexpr Marks kChoices[] = {0, kMarkStrong, kMarkEm, kMarkStrong | kMarkEm};
    Draft draft;
    const NodeId paragraph = draft.add(NodeKind::Paragraph).id;
    // The start of the paragraph counts as a blank, so that the first run gets none put before it.
    bool after_blank = true;
    for (unsigned run = 0, runs = 1 + random() % 6; run < runs; ++run) {
        std::string text = random() % 2 == 0 && !after_blank ? " " : "";
        for (unsigned word = 0, words = 1 + random() % 3; word < words; ++word)
            text += (word > 0 ? " w" : "w") + std::to_string(random() % 100);
        // When neither the end of the last run nor the start of this one has a blank, one is added
        // here. At least one word is in the text by now, so front() has a character to look at.
        if (text.front() != ' ' && !after_blank)
            text.insert(0, " ");
        after_blank = random() % 2 == 0;
        if (after_blank)
            text += std::string(1 + random() % 2, ' ');
        draft.doc.append_text(paragraph, text).marks = kChoices[random() % std::size(kChoices)];
    }
    // A member of a local is not moved on return by itself; a plain return would ask for a copy of
    // the document.
    return std::move(draft.doc);
}

TEST(MarkupElsewhere, EmphasisTypedWithBlanksAtItsEndsReadsAsEmphasisInCmark)
{
    for (std::uint32_t seed = 0; seed < kParagraphs; ++seed) {
        std::mt19937 random(seed);
        const Document doc = typed_paragraph(random);
        const std::string written = serialize_markup(doc);
        // The two checks part the blame: the first holds the written text against cmark, the
        // second against this library's own reader.
        ASSERT_EQ(marked_by_cmark(written), marked_in_document(doc)) << "seed " << seed << ": " << written;
        ASSERT_EQ(marked_in_document(parse_markup(written)), marked_in_document(doc))
            << "seed " << seed << ": " << written;
    }
}

// In CommonMark "**" cannot close after a blank, so "**described **" would show its asterisks. The
// blank goes behind the closing delimiter instead. The blank before "slanted" joins the one after
// "and", which is why two stand there.
TEST(MarkupElsewhere, BlanksAtTheEndsOfAStyledRunStandOutsideItsDelimiters)
{
    Draft draft;
    const NodeId paragraph = draft.add(NodeKind::Paragraph, "The ").id;
    draft.doc.append_text(paragraph, "described ").marks = kMarkStrong;
    draft.doc.append_text(paragraph, "and ");
    draft.doc.append_text(paragraph, " slanted  ").marks = kMarkEm;
    draft.doc.append_text(paragraph, "end ");
    draft.doc.append_text(paragraph, "struck ").marks = kMarkStrike;
    EXPECT_EQ(serialize_markup(draft.doc), "The **described** and  *slanted*  end ~~struck~~ \n\n");
}

}  // namespace
}  // namespace quorvel
