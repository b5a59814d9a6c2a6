#include <cstddef>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "document/text_queries.h"
#include "document/tree_walk.h"
#include "hypertext/quote_linker.h"
#include "hypertext/quote_links.h"
#include "hypertext/quote_normalize.h"
#include "hypertext/reply_order.h"
#include "hypertext/thread_lines.h"
#include "support/outline_reader.h"
#include "support/time_budget.h"

namespace quorvel {
namespace {

/// A line for each link: the quote, the label of its source, the passage there, and the score.
std::string links_in(std::string_view messages)
{
    const Document doc = read_outline(concat({"thread(", messages, ")"})).doc;
    std::vector<std::string> lines;
    for (const QuoteLink& link : find_quote_links(doc))
        lines.push_back(
            fmt::format("{} <- {}: {} ({}{})",
                        slice_node_text(doc.get(link.quote_start.node), link.quote_start, link.quote_end),
                        doc.get(link.source).label(),
                        slice_node_text(doc.get(link.source_start.node), link.source_start, link.source_end),
                        link.score, link.in_quoted ? ", quoted" : ""));
    return join(lines, "\n");
}

/// A thread of `count` messages whose quotes copy, cut, change and quote again stretches of earlier ones,
/// with words from a vocabulary of `vocabulary` words, some replies nested and some naming what they answer.
std::string seeded_thread(unsigned seed, std::size_t count, std::size_t vocabulary)
{
    std::mt19937 rng(seed);
    const auto below = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    const auto word = [&] { return fmt::format("w{}", below(vocabulary)); };
    std::vector<std::vector<std::string>> said;
    std::string thread;
    std::size_t open = 0;
    for (std::size_t index = 0; index < count; ++index) {
        std::vector<std::string> own;
        std::string text;
        const std::size_t lines = 1 + below(4);
        for (std::size_t line = 0; line < lines; ++line) {
            if (!text.empty())
                text += "\n";
            if (said.empty() || below(3) == 0) {
                for (std::size_t n = 2 + below(12); n > 0; --n) {
                    own.push_back(word());
                    text += own.back() + (n > 1 ? " " : "");
                }
                continue;
            }
            const std::vector<std::string>& source = said[below(said.size()) / (below(2) + 1)];
            const std::size_t start = below(source.size());
            const std::size_t length = std::min(source.size() - start, 2 + below(9));
            text += below(5) == 0 ? "> > " : "> ";
            for (std::size_t at = start; at < start + length; ++at) {
                const std::size_t change = below(12);
                text += change == 0 ? word() : change == 1 ? std::string("...") : source[at];
                text += at + 1 < start + length ? " " : "";
            }
        }
        const std::string attributes = fmt::format(
            "label=m{}{}", index, index > 0 && below(3) == 0 ? fmt::format(" alt=m{}", below(index)) : "");
        thread += fmt::format("message[{}](p(\"{}\")", attributes, text);
        if (below(4) == 0)
            thread += fmt::format(" quote(p(\"{} {} {} {} {}\"))", word(), word(), word(), word(), word());
        if (below(3) == 0) {
            ++open;
            thread += " ";
        } else {
            thread += ") ";
            for (; open > 0 && below(2) == 0; --open)
                thread += ") ";
        }
        said.push_back(std::move(own));
        if (said.back().empty())
            said.back().push_back(word());
    }
    return thread + std::string(open, ')');
}

TEST(QuoteNormalize, KeepsWordsInLowerCase)
{
    EXPECT_EQ(quote_normalize("  Hello, World! don't 2×3…x—y "), "hello world don t 2 3 x y");
    EXPECT_EQ(quote_normalize("ÉCOLE ΑΒΓ ПРИВЕТ ŁÓDŹ 漢字 µ°a\x80z"), "école αβγ привет ŁódŹ 漢字 µ a z");
}

TEST(QuoteLinks, FindTheQuotedPassage)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"(message[label=a](p("Often " em"TEN" " cats sat, here") message(p("> ten cats\n> sat!\nDid they?"))))",
         "ten cats\n> sat <- a: TEN cats sat (1)"},
        {R"(message[label=a](p("the first part, a long aside, the last part.")) message(quote(p("... first part … last part..."))))",
         "first part … last part <- a: first part, a long aside, the last part (1)"},
        {R"(message[label=a](p("> from somewhere else\nI agree")) message(p("> > from somewhere else")))",
         "from somewhere else <- a: from somewhere else (1, quoted)"},
        {R"(message[label=a](p("so a b c d e f g h i j k")) message(p("> a b c d X f g h i j")))",
         "a b c d X f g h i j <- a: a b c d e f g h i j (0.625)"},
        {R"(message[label=a](p("one two three four five six")) message(p("> one two three\n>\n> four five six\n>> two three four")))",
         "one two three <- a: one two three (1)\nfour five six <- a: four five six (1)\ntwo three four <- a: "
         "two three four (1)"},
    };
    for (const auto& [messages, links] : cases)
        EXPECT_EQ(links_in(messages), links);
}

TEST(QuoteLinks, LeaveUnlinkedWhatCouldMatchByChance)
{
    for (const std::string_view messages : {
             R"(message(p("one two six")) message(p("> one two six")))",
             R"(message(p("often cats sat here")) message(p("> ten cats sat here")))",
             R"(message(p("last part, first part")) message(p("> first part … last part")))",
             R"(message message(p("four words are short")) message(p("> four words are short")))",
             R"(message(p("said by myself only\n> said by myself only")) message)",
         })
        EXPECT_EQ(links_in(messages), "") << messages;
}

TEST(QuoteLinks, TryTheAnsweredMessagesFirstAndThenTheNearest)
{
    const auto source_for = [](std::string_view answered) {
        const std::string said = R"((p("five words that are long enough")) )";
        return links_in(concat(
            {"message message[label=far alt=r]", said, "message[label=near]", said, "message[label=r alt=",
             answered, R"(](p("> five words that are long enough")) )", "message[label=later]", said}));
    };
    EXPECT_TRUE(contains(source_for("far"), "<- far:"));
    EXPECT_TRUE(contains(source_for("r"), "<- near:"));
}

TEST(QuoteLinks, GiveUpOnTextsThatRepeatOneWordWithoutEnd)
{
    const std::string chant = join(std::vector<std::string_view>(20'000, "la"), " ");
    Document doc = read_outline("message(p) message(p)").doc;
    const NodeIds messages(doc.get(doc.root).children);
    doc.append_text(doc.get(messages[0]).children.front(), chant);
    doc.append_text(doc.get(messages[1]).children.front(), "> " + chant + " end");
    EXPECT_TRUE(find_quote_links(doc).empty());
}

/// What one linker keeps of the thread's shape against another's, part by part.
void expect_same_shape(const quoting::Linker::Shape& kept, const quoting::Linker::Shape& fresh,
                       const std::string& where)
{
    ASSERT_EQ(kept.messages, fresh.messages) << where;
    ASSERT_EQ(kept.chains, fresh.chains) << where;
    const auto holders = [](const quoting::Linker::Shape& shape) {
        std::vector<std::tuple<NodeId, NodeId, std::uint32_t>> list;
        for (const auto& [id, holder] : shape.holders)
            list.emplace_back(id, holder.parent, holder.held);
        return list;
    };
    ASSERT_EQ(holders(kept), holders(fresh)) << where;
    ASSERT_EQ(kept.named, fresh.named) << where;
    ASSERT_EQ(kept.answering, fresh.answering) << where;
    ASSERT_EQ(kept.unsettled, fresh.unsettled) << where;
}

/// Kept links against links found afresh, after every step of seeded edits: letters typed into own lines
/// and quoted ones, lines that quote another message pasted in, messages added, moved along the thread or
/// under another and taken out, runs of them gathered into a section and let out again, what a message
/// answers (another, none, an "about:" address) and what it is called (as another is, too) changed, and
/// undo, which brings back an earlier state of the document whole. What the linker keeps of the thread's
/// shape, its order, reply order, holders and names, is the one that a fresh linking makes, too.
TEST(QuoteLinks, KeptAsTheThreadChanges)
{
    for (unsigned seed = 1; seed <= 120; ++seed) {
        std::mt19937 rng(seed);
        const auto below = [&](std::size_t n) {
            return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
        };
        Document doc =
            read_outline(concat({"thread(", seeded_thread(seed, 8 + seed % 40, seed % 2 ? 5 : 30), ")"})).doc;
        std::vector<Document> history;
        quoting::Linker kept(kNoNode);
        ASSERT_EQ(kept.update(doc), find_quote_links(doc)) << seed;
        for (int step = 0; step < 40; ++step) {
            const NodeId thread = doc.get(doc.root).children.front();
            std::vector<NodeId> messages, paragraphs;
            for (std::vector<NodeId> stack{thread}; !stack.empty();) {
                const NodeView node = doc.get(stack.back());
                stack.pop_back();
                if (node.kind == NodeKind::Message)
                    messages.push_back(node.id);
                if (node.kind == NodeKind::Paragraph)
                    paragraphs.push_back(node.id);
                stack.insert(stack.end(), node.children.rbegin(), node.children.rend());
            }
            history.push_back(doc);
            const std::size_t kind = below(14);
            if (kind < 4 && !paragraphs.empty()) {
                // A letter, a space or a word typed anywhere in a line, quoted or not, and more often
                // into a quoted line.
                const NodeId paragraph = paragraphs[below(paragraphs.size())];
                std::string text = plain_text(doc, paragraph);
                const std::string typed[] = {"x", " ", " w1", "w2 w3 ", "\n> "};
                const std::size_t quoted = text.find("> ");
                const std::size_t at = quoted != std::string::npos && below(2) == 0
                                           ? std::min(text.size(), quoted + 2 + below(12))
                                           : below(text.size() + 1);
                text.insert(at, typed[below(5)]);
                doc.edit(paragraph).spans.clear();
                doc.append_text(paragraph, text);
            } else if (kind == 12 && messages.size() > 3) {
                // A run of messages gathered into a section where they stood, or a section's let out.
                const NodeId first = messages[1 + below(messages.size() - 1)];
                const NodeView parent = doc.get(doc.get(first).parent);
                if (parent.kind == NodeKind::Section) {
                    const NodeId section = parent.id;
                    const NodeIds children(parent.children);
                    for (const NodeId child : children) {
                        doc.detach(child);
                        doc.insert_after(section, child);
                    }
                    doc.detach(section);
                } else {
                    const NodeId section = doc.create(NodeKind::Section);
                    doc.insert_after(first, section);
                    const NodeIds siblings(doc.get(doc.get(first).parent).children);
                    const auto at = std::ranges::find(siblings, first) - siblings.begin();
                    const std::size_t taken = std::min<std::size_t>(1 + below(4), at + 1);
                    for (std::size_t step_back = taken; step_back-- > 0;) {
                        const NodeId child = siblings[static_cast<std::size_t>(at) - step_back];
                        doc.detach(child);
                        doc.add_child(section, child);
                    }
                }
            } else if (kind == 13 && messages.size() > 2) {
                // A reply moved under another, as its last child.
                const NodeId moved = messages[1 + below(messages.size() - 1)];
                const NodeId under = messages[below(messages.size())];
                if (!is_at_or_under(doc, under, moved)) {
                    doc.detach(moved);
                    doc.add_child(under, moved);
                }
            } else if (kind >= 10 && messages.size() > 1) {
                // What a message answers, or what it is called, given, changed or taken away.
                const NodeId message = messages[below(messages.size())];
                const std::size_t named = below(8);
                const std::string name = named == 0   ? std::string()
                                         : named == 1 ? fmt::format("about:#m{}", below(messages.size()))
                                                      : fmt::format("m{}", below(messages.size() + 2));
                if (kind == 10)
                    doc.edit(message).set_alt(name);
                else
                    doc.edit(message).set_label(name);
            } else if (kind < 6 && !paragraphs.empty()) {
                // A line of one message pasted into another as a quote.
                const NodeId from = paragraphs[below(paragraphs.size())];
                const NodeId into = paragraphs[below(paragraphs.size())];
                doc.append_text(into, "\n> " + plain_text(doc, from));
            } else if (kind < 7 && messages.size() > 2) {
                doc.detach(messages[1 + below(messages.size() - 1)]);
            } else if (kind < 8 && messages.size() > 2) {
                const NodeId moved = messages[1 + below(messages.size() - 1)];
                const NodeId after = messages[below(messages.size())];
                if (!is_at_or_under(doc, after, moved)) {
                    doc.detach(moved);
                    doc.insert_after(after, moved);
                }
            } else if (kind < 9) {
                const NodeId parent =
                    below(3) == 0 && !messages.empty() ? messages[below(messages.size())] : thread;
                const NodeId message = doc.create(NodeKind::Message, parent);
                const NodeId paragraph = doc.create(NodeKind::Paragraph, message);
                doc.append_text(paragraph,
                                "> " + (paragraphs.empty()
                                            ? std::string("w1 w2 w3 w4")
                                            : plain_text(doc, paragraphs[below(paragraphs.size())])));
            } else if (history.size() > 1) {
                const std::size_t back = below(history.size());
                doc = history[back];
                history.resize(back);
            }
            const std::vector<QuoteLink>& links = kept.update(doc);
            ASSERT_EQ(links, find_quote_links(doc)) << seed << " step " << step << " kind " << kind;
            quoting::Linker fresh(kNoNode);
            fresh.update(doc);
            expect_same_shape(kept.shape(), fresh.shape(),
                              fmt::format("{} step {} kind {}", seed, step, kind));
            if (HasFatalFailure())
                return;
            // The links that quote in each message and from it, as the list has them.
            for (const NodeId message : quoting::collect_messages(doc, doc.root)) {
                std::vector<std::size_t> in, from;
                for (std::size_t at = 0; at < links.size(); ++at) {
                    if (links[at].message == message)
                        in.push_back(at);
                    if (links[at].source == message)
                        from.push_back(at);
                }
                ASSERT_EQ(kept.quoting_in(message), in) << seed << " step " << step;
                ASSERT_EQ(kept.quoting_from(message), from) << seed << " step " << step;
            }
        }
    }
}

/// A thread of `count` messages, each answering the one before or, one in four, an earlier one, and quoting
/// what that one says in words of its own.
std::string chained_thread(std::size_t count)
{
    const auto said = [](std::size_t message) {
        return fmt::format("message m{0} says a{0} b{0} c{0} d{0}", message);
    };
    std::string thread = fmt::format("message[label=m0](p(\"{}\")) ", said(0));
    for (std::size_t message = 1; message < count; ++message) {
        const std::size_t answered = message % 4 == 0 ? message / 2 : message - 1;
        thread += fmt::format("message[label=m{} alt=m{}](p(\"> {}\") p(\"{}\")) ", message, answered,
                              said(answered), said(message));
    }
    return thread;
}

TEST(QuoteLinks, ChangesOfShapeLookAgainOnlyForTheQuotesTheyMayMove)
{
    constexpr std::size_t kMessages = 400;
    const auto message_at = [](const Document& doc, std::size_t place) {
        return doc.get(doc.get(doc.root).children.front()).children[place];
    };
    const std::vector<std::pair<std::string_view, void (*)(Document&, NodeId)>> changes = {
        {"a reply answers another", [](Document& doc, NodeId id) { doc.edit(id).set_alt("m3"); }},
        {"a message is named anew", [](Document& doc, NodeId id) { doc.edit(id).set_label("renamed"); }},
        {"a message is taken away", [](Document& doc, NodeId id) { doc.detach(id); }},
        {"a message moves up the thread",
         [](Document& doc, NodeId id) {
             const NodeId thread = doc.get(id).parent;
             doc.detach(id);
             doc.insert_after(doc.get(thread).children[10], id);
         }},
        {"a reply is added",
         [](Document& doc, NodeId id) {
             const NodeId reply = doc.create(NodeKind::Message);
             doc.edit(reply).set_alt(doc.get(id).label().str());
             doc.append_text(doc.create(NodeKind::Paragraph, reply),
                             "> " + plain_text(doc, doc.get(id).children.back()));
             doc.insert_after(id, reply);
         }},
        {"a reply moves under another",
         [](Document& doc, NodeId id) {
             const NodeId thread = doc.get(id).parent;
             doc.detach(id);
             doc.add_child(doc.get(thread).children[10], id);
         }},
        {"replies are gathered into a section",
         [](Document& doc, NodeId id) {
             const NodeId section = doc.create(NodeKind::Section);
             doc.insert_after(id, section);
             doc.detach(id);
             doc.add_child(section, id);
         }},
    };
    for (const auto& [name, change] : changes) {
        Document doc = read_outline(concat({"thread(", chained_thread(kMessages), ")"})).doc;
        KeptQuoteLinks kept;
        ASSERT_EQ(kept.update(doc).size(), kMessages - 1);
        const std::size_t sought = kept.quotes_sought();
        const std::size_t placed = kept.messages_placed();
        change(doc, message_at(doc, kMessages / 2 + 1));
        EXPECT_EQ(kept.update(doc), find_quote_links(doc)) << name;
        // The quotes of the message moved and of those that answered it, not every quote of the thread;
        // the messages that it moved, or that answered it, placed again, not every message.
        // A message that a reply comes under reads again, and so do the quotes of those that answer it.
        const bool under_another = name == "a reply moves under another";
        EXPECT_LE(kept.quotes_sought() - sought, under_another ? 8u : 4u) << name;
        EXPECT_LE(kept.messages_placed() - placed, 4u) << name;
    }
}

/// A thread whose every message says the same words and quotes them from the one it answers, as a chain
/// of answers does.
std::string thread_of_one_saying(std::size_t count)
{
    constexpr std::string_view kSaid = "we said the same few words here again";
    std::string thread = fmt::format("message[label=m0](p(\"{}\")) ", kSaid);
    for (std::size_t message = 1; message < count; ++message)
        thread += fmt::format("message[label=m{} alt=m{}](p(\"> {}\") p(\"{}\")) ", message, message - 1,
                              kSaid, kSaid);
    return thread;
}

/// Letters typed into the first paragraph of one message of a thread of one saying, each by `type` with the
/// paragraph and its number from 1, and the kept links following them: whether they all ended within
/// `budget`, and then whether the links kept are those found afresh.
void expect_letters_followed_within(std::size_t message, int letters, std::chrono::milliseconds budget,
                                    const std::function<void(Document&, NodeId, int)>& type)
{
    constexpr std::size_t kMessages = 100'000;
    Document doc = read_outline(concat({"thread(", thread_of_one_saying(kMessages), ")"})).doc;
    KeptQuoteLinks kept;
    kept.update(doc);
    const NodeId messages = doc.get(doc.root).children.front();
    const NodeId paragraph = doc.get(doc.get(messages).children[message]).children.front();
    const test::Stopwatch typing;
    for (int letter = 1; letter <= letters; ++letter) {
        type(doc, paragraph, letter);
        kept.update(doc);
    }
    EXPECT_TRUE(test::ended_within(typing, test::time_budget(budget)));
    EXPECT_EQ(kept.update(doc), find_quote_links(doc));
}

TEST(QuoteLinks, AQuoteThatEveryMessageHoldsIsFoundAgainFromTheNearestWithoutRankingThemAll)
{
    // Letters typed into the first message leave its answer's quote to be found in the messages nearest to
    // it, which every message of the thread could answer.
    expect_letters_followed_within(
        0, 40, std::chrono::milliseconds(30),
        [](Document& doc, NodeId paragraph, int) { doc.append_text(paragraph, "x"); });
}

TEST(QuoteLinks, AQuoteNoMessageHoldsNearlyIsGivenUpWithoutCountingEveryMessageThatSharesAWord)
{
    // Letters typed into a word of a quote in the middle leave it too few of its trigrams in any message,
    // and it is looked for again at each.
    expect_letters_followed_within(
        50'000, 100, std::chrono::milliseconds(15), [](Document& doc, NodeId quote, int letter) {
            doc.edit(quote).spans.clear();
            doc.append_text(quote, "> we said the same" + std::string(letter, 'x') + " few words here again");
        });
}

TEST(QuoteLinks, GiveUpWhereAStopIsAskedAndLinkAfreshAfter)
{
    Document doc = read_outline(concat({"thread(", chained_thread(3'000), ")"})).doc;
    std::size_t asked = 0;
    const std::function<bool()> stop = [&] { return ++asked > 2; };
    KeptQuoteLinks kept;
    // Asked while the thread is read, and again while it is read after an edit of many of its messages.
    EXPECT_TRUE(kept.update(doc, stop).empty());
    EXPECT_EQ(asked, 3u);
    EXPECT_EQ(kept.update(doc), find_quote_links(doc));
    const NodeIds messages(doc.get(doc.get(doc.root).children.front()).children);
    for (std::size_t message = 1; message < 1'500; ++message)
        doc.append_text(doc.get(messages[message]).children.back(), " more");
    asked = 0;
    EXPECT_TRUE(kept.update(doc, stop).empty());
    EXPECT_EQ(kept.update(doc), find_quote_links(doc));
    EXPECT_EQ(kept.quoting_in(messages[1'500]).size(), 1u);
}

}  // namespace
}  // namespace quorvel

namespace quorvel::quoting {
namespace {

/// The order a walk along the answers gives, against the ranks told without walking.
TEST(ReplyOrder, RanksTheAnsweredMessagesAsAWalkAlongThemMeetsThem)
{
    constexpr MessageIndex none = kNoMessage;
    const std::vector<std::vector<MessageIndex>> threads = {
        {none, 0, 1, 2, 3},     // a chain
        {none, 0, 0, 1, 1, 2},  // a tree
        {2, 0, 1, 2, none},     // a ring of three, and one answering into it
        {none, 2, 1, 1, 3},     // a ring of two away from the first message
        {0, 1, 2},              // each answering itself, taken for answering none
    };
    for (const std::vector<MessageIndex>& answered : threads) {
        const ReplyOrder order(answered);
        for (MessageIndex message = 0; message < answered.size(); ++message) {
            std::vector<MessageIndex> walked;
            order.walk(message, [&](MessageIndex at) {
                walked.push_back(at);
                return false;
            });
            // The walk of the chain itself, as the answers say it.
            std::vector<MessageIndex> expected;
            for (MessageIndex at = answered[message];
                 at != none && at != message && std::ranges::find(expected, at) == expected.end();
                 at = answered[at])
                expected.push_back(at);
            if (message != 0 && std::ranges::find(expected, 0u) == expected.end())
                expected.push_back(0);
            EXPECT_EQ(walked, expected) << message;
            EXPECT_EQ(order.count(message), expected.size());
            for (MessageIndex candidate = 0; candidate < answered.size(); ++candidate) {
                const auto at = std::ranges::find(expected, candidate);
                const std::optional<std::size_t> rank =
                    at == expected.end()
                        ? std::nullopt
                        : std::optional<std::size_t>(static_cast<std::size_t>(at - expected.begin()));
                EXPECT_EQ(order.rank(message, candidate), rank) << message << " " << candidate;
            }
        }
    }
}

}  // namespace
}  // namespace quorvel::quoting

namespace quorvel::quoting {
namespace {

/// The walks and ranks of two orders of the same answers, message by message.
void expect_same_order(const ReplyOrder& kept, const ReplyOrder& fresh, const std::string& where)
{
    ASSERT_EQ(kept.size(), fresh.size()) << where;
    for (MessageIndex message = 0; message < kept.size(); ++message) {
        ASSERT_EQ(kept.answered(message), fresh.answered(message)) << where;
        std::vector<MessageIndex> walked, expected;
        kept.walk(message, [&](MessageIndex at) {
            walked.push_back(at);
            return false;
        });
        fresh.walk(message, [&](MessageIndex at) {
            expected.push_back(at);
            return false;
        });
        ASSERT_EQ(walked, expected) << where << " message " << message;
        ASSERT_EQ(kept.count(message), fresh.count(message)) << where;
        for (MessageIndex candidate = 0; candidate < kept.size(); ++candidate)
            ASSERT_EQ(kept.rank(message, candidate), fresh.rank(message, candidate))
                << where << " message " << message << " candidate " << candidate;
    }
}

/// An order kept through seeded changes, messages put in and taken out and answering anew, against the
/// order of its answers made afresh after each: trees moved within one another, out on their own and into
/// others, rings made and broken, and the clock of the walks run far past the messages.
TEST(ReplyOrder, KeptThroughChangesAsMadeAfresh)
{
    for (unsigned seed = 1; seed <= 60; ++seed) {
        std::mt19937 rng(seed);
        const auto below = [&](std::size_t n) {
            return static_cast<MessageIndex>(std::uniform_int_distribution<std::size_t>(0, n - 1)(rng));
        };
        std::vector<MessageIndex> answered;
        for (MessageIndex message = 0; message < 5 + seed % 30; ++message)
            answered.push_back(message == 0 || below(6) == 0 ? kNoMessage : below(message));
        ReplyOrder kept(answered);
        for (int step = 0; step < 200; ++step) {
            const std::size_t kind = below(10);
            const std::size_t size = kept.size();
            if (kind < 2 || size < 3) {
                kept.insert(below(size + 1));
            } else if (kind < 4) {
                kept.erase(below(size));
            } else {
                // Mostly an earlier message, as replies answer, now and then a later one or none.
                const MessageIndex message = below(size);
                const std::size_t choice = below(8);
                kept.answer(message, choice == 0   ? kNoMessage
                                     : choice == 1 ? below(size)
                                                   : (message == 0 ? kNoMessage : below(message)));
            }
            std::vector<MessageIndex> now;
            for (MessageIndex message = 0; message < kept.size(); ++message)
                now.push_back(kept.answered(message));
            expect_same_order(kept, ReplyOrder(now),
                              fmt::format("seed {} step {} kind {}", seed, step, kind));
            if (HasFatalFailure())
                return;
        }
    }
}

}  // namespace
}  // namespace quorvel::quoting

namespace quorvel::quoting {
namespace {

/// Names given and taken away in seeded order, sorted among many and kept beside them, against a plain
/// list of the same names: each name's messages, and every message named.
TEST(Names, FindTheMessagesOfEachNameAsAPlainListDoes)
{
    std::mt19937 rng(86);
    const auto below = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    Names names;
    std::vector<std::pair<std::string, NodeId>> plain;
    for (NodeId id = 1; id <= 500; ++id) {
        plain.emplace_back(fmt::format("m{}", below(300)), id);
        names.add_unsorted(plain.back().first, id);
    }
    names.sort_again();
    for (int step = 0; step < 1'500; ++step) {
        if (below(2) == 0 && !plain.empty()) {
            const std::size_t at = below(plain.size());
            names.remove(plain[at].first, plain[at].second);
            plain.erase(plain.begin() + static_cast<std::ptrdiff_t>(at));
        } else {
            plain.emplace_back(fmt::format("m{}", below(300)), static_cast<NodeId>(501 + step));
            names.add(plain.back().first, plain.back().second);
        }
        const std::string name = fmt::format("m{}", below(300));
        std::vector<NodeId> found, expected;
        names.for_each(name, [&](NodeId id) { found.push_back(id); });
        for (const auto& [given, id] : plain)
            if (given == name)
                expected.push_back(id);
        // Names that share a hash with it come too, to be told apart by the caller.
        std::erase_if(found, [&](NodeId id) {
            return std::ranges::find_if(plain, [&](const auto& entry) {
                       return entry.second == id && entry.first == name;
                   }) == plain.end();
        });
        std::ranges::sort(found);
        std::ranges::sort(expected);
        ASSERT_EQ(found, expected) << "step " << step;
        std::vector<NodeId> all = names.all(), every;
        for (const auto& [given, id] : plain)
            every.push_back(id);
        std::ranges::sort(all);
        std::ranges::sort(every);
        ASSERT_EQ(all, every) << "step " << step;
    }
}

}  // namespace
}  // namespace quorvel::quoting
