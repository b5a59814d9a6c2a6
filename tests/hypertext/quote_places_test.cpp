/*
 * Checks that a QuotePlaces kept across edits gives the same answers as resolving each quote from
 * scratch in the current document. A seeded Walk builds a random document, draws quotes from it
 * once, and then changes it step by step. The same QuotePlaces is asked after the edits, and its
 * results are compared entry by entry with found_afresh, which keeps nothing between calls. A
 * second test fixes the edits by hand, to put a match against the end of the last paragraph.
 */
#include <cstddef>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "document/text_queries.h"
#include "hypertext/quote_places.h"
#include "hypertext/text_quote.h"
#include "hypertext/text_selector.h"

namespace quorvel {
namespace {

// Few words, so that passages recur and a quote can have several candidates. "reds" begins with
// "red" and "Red" differs from it only in case, which adds near matches.
constexpr std::string_view kWords[] = {"red", "fish", "blue", "one", "two", "sea", "reds", "Red", "sun"};

class Walk {
public:
    explicit Walk(unsigned seed) : random_(seed)
    {
        doc_.create(NodeKind::Doc);
        for (int block = 0; block < 40; ++block)
            add_block(random_container());
    }

    Document& doc() { return doc_; }

    /// A few quotes of passages in the document, with context or without, and of words that recur.
    std::vector<TextQuote> quotes()
    {
        // Call this before the edits: the quotes keep the wording of that moment, so later steps
        // also cover quotes whose passage has changed or gone.
        std::vector<TextQuote> quotes;
        const std::vector<NodeId> blocks = text_nodes(doc_, doc_.root);
        for (int quote = 0; quote < 12 && !blocks.empty(); ++quote) {
            const NodeId block = blocks[pick(blocks.size())];
            const std::string text = plain_text(doc_.get(block));
            // An empty text has no passage to quote, and pick(0) below would be out of its range.
            if (text.empty())
                continue;
            const auto from = static_cast<std::uint32_t>(pick(text.size()));
            // The passage holds at least one byte and ends within the text: with 8 bytes and from
            // = 5, pick(3) gives 0 to 2, so to is 6 to 8.
            const auto to = static_cast<std::uint32_t>(from + 1 + pick(text.size() - from));
            const Selection passage{{block, 0, from}, {block, 0, to}};
            quotes.push_back(*parse_text_quote(text_selector(doc_, kNoNode, passage).value));
        }
        quotes.push_back({.start = "red fish"});
        quotes.push_back({.prefix = "sea", .start = "one"});
        quotes.push_back({.start = "two", .suffix = "sun"});
        // This one has context only, with no start text. The last one below uses words outside
        // kWords, to cover a quote that isn't found.
        quotes.push_back({.prefix = "blue", .suffix = "red"});
        quotes.push_back({.start = "fish blue", .end = "sun"});
        quotes.push_back({.start = "nowhere at all"});
        return quotes;
    }

    /// One edit of the kinds that a person makes: text typed or taken away, blocks added, removed and moved.
    void edit()
    {
        const std::vector<NodeId> blocks = text_nodes(doc_, doc_.root);
        const NodeId block = blocks[pick(blocks.size())];
        switch (pick(6)) {
        case 0: {
            std::string text(doc_.get(block).spans.front().text.view());
            // The size plus one lets the word land at the very end, and keeps the range valid for
            // an empty text. It may also split a word: "fish" at 2 can become "fi sea sh".
            text.insert(pick(text.size() + 1), std::string(" ") + std::string(word()) + " ");
            doc_.edit(block).spans.front().text = text;
            break;
        }
        case 1: {
            std::string text(doc_.get(block).spans.front().text.view());
            // Erasing needs a position inside the text; a count that runs past the end is cut
            // there, so 6 from position 8 of 10 bytes removes 2.
            if (!text.empty())
                text.erase(pick(text.size()), 1 + pick(6));
            doc_.edit(block).spans.front().text = text;
            break;
        }
        case 2: {
            const NodeId added = doc_.create(NodeKind::Paragraph);
            doc_.append_text(added, sentence());
            doc_.insert_after(block, added);
            break;
        }
        // Blocks are removed for good only here, and four stay at least, so the draw of a block at
        // the top of edit() has something to choose from.
        case 3:
            if (blocks.size() > 4)
                doc_.detach(block);
            break;
        case 4: {
            // A block can't be put after itself once it is detached, so drawing the same one
            // leaves the document as it is.
            if (const NodeId other = blocks[pick(blocks.size())]; other != block) {
                doc_.detach(block);
                doc_.insert_after(other, block);
            }
            break;
        }
        default: {
            // Takes a section out whole, and puts it back elsewhere.
            const NodeId parent = doc_.get(block).parent;
            // Blocks directly under the root, and half of the others, bring no change, so a look
            // may also follow no edit. The size is read after the detach: with n children left,
            // places 0 to n are possible.
            if (parent != doc_.root && pick(2) == 0) {
                doc_.detach(parent);
                doc_.insert_child(doc_.root, pick(doc_.get(doc_.root).children.size() + 1), parent);
            }
        }
        }
    }

private:
    // Gives 0 to count - 1. The count must not be zero, since count - 1 would wrap round to the
    // largest value.
    std::size_t pick(std::size_t count)
    {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_);
    }
    std::string_view word() { return kWords[pick(std::size(kWords))]; }

    std::string sentence()
    {
        std::string text;
        for (std::size_t words = 1 + pick(8); words > 0; --words)
            text += std::string(word()) + (words > 1 ? " " : "");
        return text;
    }

    NodeId random_container()
    {
        // One call in four makes a new section, which add_block then fills with one or two blocks.
        if (pick(4) != 0)
            return doc_.root;
        const NodeId section = doc_.create(NodeKind::Section, doc_.root);
        return section;
    }

    void add_block(NodeId parent)
    {
        const NodeId block = doc_.create(pick(5) == 0 ? NodeKind::Heading : NodeKind::Paragraph, parent);
        doc_.append_text(block, sentence());
        if (parent != doc_.root && pick(2) == 0)
            doc_.append_text(doc_.create(NodeKind::Paragraph, parent), sentence());
    }

    // The document, quotes and edits all draw from this one generator, so an added or reordered
    // draw changes everything after it for the same seed.
    std::mt19937 random_;
    Document doc_;
};

std::optional<Selection> found_afresh(const Document& doc, const TextQuote& quote)
{
    // The quote goes through its written form, so this comparison relies on format_text_quote
    // keeping all its parts.
    return resolve_text(doc, kNoNode, {SelectorKind::Text, format_text_quote(quote)});
}

TEST(QuotePlaces, FindTheSamePassagesAfterEachEditAsASearchOfTheWholeDocument)
{
    for (unsigned seed = 1; seed <= 60; ++seed) {
        Walk walk(seed);
        const std::vector<TextQuote> quotes = walk.quotes();
        // One object lives through all steps of a seed; making it anew in each step would leave
        // nothing kept to test.
        QuotePlaces places;
        for (int step = 0; step < 40; ++step) {
            // Now and then no quote is asked for, as while their layer is hidden.
            const std::span<const TextQuote> asked =
                step % 7 == 3 ? std::span<const TextQuote>() : std::span<const TextQuote>(quotes);
            const std::span<const std::optional<Selection>> kept = places.find(walk.doc(), asked);
            // At step 3 nothing is asked and two edits follow, so step 4 must answer the full list
            // again for a document changed in between.
            ASSERT_EQ(kept.size(), asked.size());
            for (std::size_t index = 0; index < asked.size(); ++index)
                ASSERT_EQ(kept[index], found_afresh(walk.doc(), quotes[index]))
                    << "seed " << seed << ", step " << step << ", quote " << format_text_quote(quotes[index]);
            // Now and then two edits come between two looks, as between two layouts.
            walk.edit();
            if (step % 3 == 0)
                walk.edit();
        }
    }
}

TEST(QuotePlaces, FindAQuoteThatAnEditBringsToTheVeryEndOfTheDocument)
{
    // Long enough to be told by its first bytes, and short enough that nothing after it is read.
    const TextQuote quote{.start = "sunshine"};
    // In turn, the text after the quote goes, the quote first appears, and the quote shifts by one
    // byte, from 2 to 3, while still ending the document.
    for (const auto& [before, after] :
         {std::pair{"a sunshine b", "a sunshine"}, std::pair{"a sun b", "a sunshine"},
          std::pair{"a sunshine", "xa sunshine"}}) {
        Document doc;
        doc.create(NodeKind::Doc);
        for (int block = 0; block < 30; ++block)
            doc.append_text(doc.create(NodeKind::Paragraph, doc.root), "one two");
        const NodeId last = doc.create(NodeKind::Paragraph, doc.root);
        doc.append_text(last, before);
        QuotePlaces places;
        // This first look also gives places a state from before the edit; without it the second
        // look would be a first search.
        ASSERT_EQ(places.find(doc, std::span(&quote, 1)).front(), found_afresh(doc, quote)) << before;
        doc.edit(last).spans.front().text = after;
        EXPECT_EQ(places.find(doc, std::span(&quote, 1)).front(), found_afresh(doc, quote))
            << before << " to " << after;
    }
}

}  // namespace
}  // namespace quorvel
