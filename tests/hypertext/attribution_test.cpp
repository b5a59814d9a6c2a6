/*
 * Checks who is credited with the words at a place in a document, and that the spellings of one
 * agent come to one reference. Small cases are written as outlines, with a bar where the caret
 * stands, and are mostly compared through the short text that shown makes. Two tests make random
 * edits instead and compare, after each step, the answer found through kept indexes with that of a
 * fresh walk. The last two cover quotes with a known source and the list of what an agent wrote.
 */
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "document/text_queries.h"
#include "foundation/bech32.h"
#include "hypertext/attribution.h"
#include "support/index_walk_edits.h"
#include "support/outline_reader.h"

namespace quorvel {
namespace {

// The same key in two spellings, hexadecimal and npub. The reference test expects both to give one
// result, so neither can be changed alone.
constexpr std::string_view kHexKey = "3BF0C63FCB93463407AF97A5E5EE64FA883D107EF9E558472C4EB9AAAEFA459D";
constexpr std::string_view kNpub = "npub180cvv07tjdrrgpa0j7j7tmnyl2yr6yr7l8j4s3evf6u64th6gkwsyjh6w6";

/// The names, the dates and whether the text is quoted.
std::string shown(const Attribution& attribution)
{
    std::string text;
    for (const Agent& agent : attribution.agents)
        append_separated(text, "+", agent.name);
    // An empty part brings no separator, and the first part has none before it: an attribution
    // with neither agents nor dates reads "quoted", without a leading space.
    append_separated(text, " on ", attribution.published);
    append_separated(text, " updated ", attribution.updated);
    append_separated(text, " ", attribution.quoted ? "quoted" : "");
    return text;
}

TEST(Agents, HaveOneReferenceForAllSpellings)
{
    const std::string nostr = concat({"nostr:", kNpub});
    // The closing 32 is the length of the key appended below, so the entry before it has to be
    // stepped over to reach the key.
    std::vector<std::uint8_t> profile{1, 1, 'r', 0, 32};
    const std::vector<std::uint8_t> key = bech32_decode_bytes(kNpub, kNpub.size()).value().bytes;
    profile.insert(profile.end(), key.begin(), key.end());

    const std::pair<std::string, std::string> cases[] = {
        {"http://news.ycombinator.com/user?id=Ada", "hn:user?id=Ada"},
        {"HTTPS://Old.Reddit.com/u/Ada/posts?x", "https://www.reddit.com/user/ada"},
        {" MAILTO:Ada@X@Example.ORG\t", "mailto:Ada@X@example.org"},
        {concat({"NOSTR:", kHexKey}), nostr},
        {std::string(kNpub), nostr},
        {bech32_encode_bytes("nprofile", profile), nostr},
    };
    for (const auto& [spelling, ref] : cases)
        EXPECT_EQ(canonical_agent_ref(spelling), ref);

    // With one byte gone, 31 are left where 32 are announced. Such a profile comes back as it was
    // given, as do a bare hexadecimal key without its scheme, a malformed npub and a Reddit
    // address with no user in it.
    profile.pop_back();
    for (const std::string& other : {std::string(kHexKey), bech32_encode_bytes("nprofile", profile),
                                     std::string("NOSTR:npub1x"), std::string("https://reddit.com/u/?x")})
        EXPECT_EQ(canonical_agent_ref(other), other);
    // Without a reference the trimmed name serves as the key, behind a "name:" prefix. The tests
    // below look agents up by keys of this form.
    EXPECT_EQ(agent_key({.name = " Ada "}), "name:Ada");
}

TEST(Agents, AreReadFromMailHeaders)
{
    // An empty display name is replaced by the address. The reference keeps the capital X here;
    // putting hosts in lower case is left to canonical_agent_ref.
    EXPECT_EQ(agent_from_mail_name(R"( "Ada L" <a@X> )"), (Agent{"mailto:a@X", "Ada L"}));
    EXPECT_EQ(agent_from_mail_name(R"("" <a@x>)"), (Agent{"mailto:a@x", "a@x"}));
    // Without a closed pair of angle brackets around a plausible address, the whole text becomes
    // the name and no reference is set.
    for (const char* name : {"", "Ada", "Ada <a b@x>", "Ada <a>", "Ada <a@x"})
        EXPECT_EQ(agent_from_mail_name(name), Agent{.name = name});
}

TEST(Attribution, ComesFromTheNearestBlockThatNamesSomeone)
{
    // The nearest naming block ends the search even when it yields nobody: the Anonymous message
    // dated "yesterday" gives an empty result, not Root. Agents and dates may come from different
    // blocks: the article names A and C, the section inside it gives P, the first of its two
    // dates, and the article's update date is not carried in. B is the same agent as A, since a@X
    // and a@x differ only in the case of the host. An anchor that is not found falls back to Root,
    // but another file that cannot be looked up gives nothing.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"(p("|"))", "Root"},
        {R"(message[src=Ada summary=2024-05-01](p("|")))", "Ada on 2024-05-01"},
        {R"(message[src=Ada summary=2024](a[href=u]"" text[datetime=T]"" p("|")))", "Ada on T"},
        {R"(message[src=Anonymous summary=yesterday](p("|")))", ""},
        {R"(message[src=Anonymous](a[href=u]"" p("|")))", "Anonymous"},
        {R"(message[src=Ada](quote(p("|"))))", "quoted"},
        {R"(article(metadata(a[rel=author href=mailto:a@X]" A " a[rel=author href=mailto:a@x]"B" text[rel=author]"C" )"
         R"(text[rel=updated datetime=U]"") section(metadata(text[rel=published datetime=P]"" text[rel=published datetime=Q]"") p("|"))))",
         "A+C on P"},
        {R"(message[src=Ada](p[label=s]("x")) include[src=#s](|))", "Ada"},
        {R"(include[src=#gone](|))", "Root"},
        {R"(include[src=other.md](|))", ""},
    };
    for (const auto& [outline, expected] : cases) {
        auto [doc, selection] = read_outline(outline);
        // Root is the last resort, so seeing it in a result means that no block on the way up
        // answered.
        doc.meta.author = "Root";
        EXPECT_EQ(shown(attribution_of(doc, selection.active.node)), expected) << outline;
    }
}

TEST(Attribution, FollowsATransclusionIntoAnotherDocument)
{
    const Document other = read_outline(R"(message[src=Ada](p[label=s]("x")))").doc;
    // The two rules before the include give it a higher id than the nodes of the other document
    // have, so the check of agents_node below cannot pass on an id taken from there.
    const auto [doc, selection] = read_outline(R"(hr hr include[src=other.md#s](|))");
    const Attribution attribution =
        attribution_of(doc, selection.active.node, [&](const std::string& address) {
            return LoadedDocument{address == "other.md" ? &other : nullptr};
        });
    EXPECT_EQ(shown(attribution), "Ada");
    EXPECT_EQ(attribution.agents_node, selection.active.node);
}

// Transclusions of this document and of another, of transclusions in turn, among messages whose blocks are
// relabelled, retitled, moved and detached, and states taken back as undo does: each is attributed through
// the kept indexes of both documents as the walks attribute it.
TEST(Attribution, OfATransclusionFoundThroughTheKeptIndexesIsThatOfTheWalk)
{
    // Two of the names differ only in case, and five in all make repeated labels and anchors
    // frequent.
    const std::array<std::string, 5> names = {"a", "b", "A", "note", "2"};
    for (unsigned seed = 1; seed <= 6; ++seed) {
        IndexWalkEdits edits(seed);
        const auto pick = [&](std::size_t below) { return edits.pick(below); };
        const auto name = [&] { return names[pick(names.size())]; };
        std::array<Document, 2> docs;  // This document and the other file's.
        for (Document& doc : docs)
            doc.create(NodeKind::Doc);
        // Each entry holds both documents, so going back changes them together. The indexes are
        // not put back with them and have to cope with a document that is suddenly an older one.
        std::vector<std::array<Document, 2>> earlier;
        std::array<AnchorIndex, 2> indexes;
        // Both lookups hold docs by reference and so see its state at the time of the call. They
        // differ only in that the second hands over the index of the other file as well.
        const DocumentLookup walked = [&](const std::string& address) {
            return LoadedDocument{address == "other.md" ? &docs[1] : nullptr};
        };
        const DocumentLookup indexed = [&](const std::string& address) {
            return address == "other.md" ? LoadedDocument{&docs[1], &indexes[1]} : LoadedDocument{};
        };
        for (int step = 0; step < 300; ++step) {
            Document& doc = docs[pick(2)];
            const auto some_node = [&] { return edits.some_node(doc); };
            // Kinds 3 to 5 are passed on as 0 to 2 to choose the edit, so a case added before them
            // has to shift that offset and raise the bound of pick.
            switch (const std::size_t kind = pick(8)) {
            case 0:
            case 1: {
                const NodeId message = doc.create(NodeKind::Message, doc.root);
                doc.edit(message).set_src(SharedString("Author " + name()));
                const NodeId text =
                    doc.create(pick(2) == 0 ? NodeKind::Paragraph : NodeKind::Heading, message);
                doc.append_text(text, name());
                doc.edit(text).set_label(SharedString(name()));
                break;
            }
            case 2: {
                const NodeId include = doc.create(NodeKind::Include, pick(2) == 0 ? doc.root : some_node());
                // With no file name the source is just an anchor, such as "#note", which points
                // into the document that holds the include.
                const std::string_view file = pick(2) == 0 ? "other.md" : "";
                doc.edit(include).set_src(SharedString(std::string(file) + "#" + name()));
                break;
            }
            case 3:
            case 4:
            case 5: edits.edit_any(doc, doc.root, kind - 3, name); break;
            case 6: earlier.push_back(docs); break;
            case 7:
                if (!earlier.empty())
                    docs = earlier[pick(earlier.size())];
                break;
            }
            // Ids run from 1 up to and including the number of nodes, and has passes over those
            // that are not there. Only the first document is asked; the second is reached through
            // its includes.
            for (NodeId id = 1; id <= docs[0].nodes.size(); ++id)
                if (docs[0].has(id)) {
                    ASSERT_EQ(attribution_of(docs[0], id, indexed, &indexes[0]),
                              attribution_of(docs[0], id, walked))
                        << id << ", seed " << seed << ", step " << step;
                }
        }
    }
}

/// The blocks that name someone, of the messages, articles and metadata that the edits make, change and
/// take away, and of the document's own author: those kept through the edits count an agent's passages
/// as the walk of the document does.
TEST(Attribution, PassagesCountedThroughTheKeptBlocksAreThoseOfTheWalkAfterEveryEdit)
{
    // Ada and ada are both there so that the kept count and the walk must agree on what case means
    // in a name.
    const std::array<std::string, 4> names = {"Ada", "Bob", "ada", "Cy"};
    for (unsigned seed = 1; seed <= 6; ++seed) {
        IndexWalkEdits edits(seed);
        const auto pick = [&](std::size_t below) { return edits.pick(below); };
        const auto name = [&] { return names[pick(names.size())]; };
        Document doc;
        doc.create(NodeKind::Doc);
        // Lives through all the steps of a seed and is told of no edit. It is handed just the
        // document at each count, and has to find out from that what changed, also after going
        // back.
        AgentPassages kept;
        for (int step = 0; step < 300; ++step) {
            const auto some_node = [&] { return edits.some_node(doc); };
            switch (const std::size_t kind = pick(11)) {
            case 0:
            case 1: {
                const NodeId message = doc.create(NodeKind::Message, pick(2) == 0 ? doc.root : some_node());
                doc.edit(message).set_src(SharedString(name()));
                doc.append_text(doc.create(NodeKind::Paragraph, message), name());
                break;
            }
            case 2:
            case 3: {
                // Metadata naming its block's author, or one whose words are then no author's.
                const NodeId metadata = doc.create(NodeKind::Metadata, some_node());
                doc.append_text(metadata, name());
                // Two times in three the words are marked as the author's; otherwise they stay
                // plain metadata, which must not be counted as naming someone.
                if (pick(3) != 0)
                    doc.edit(metadata).spans.back().set_rel(SharedString("author"));
                break;
            }
            case 4: doc.meta.author = pick(3) == 0 ? "" : name(); break;
            case 5:
            case 6:
            case 7: edits.edit_any(doc, doc.root, kind - 5, name); break;
            case 8: edits.keep(doc); break;
            case 9: edits.go_back(doc); break;
            case 10: {
                // The words of metadata made before, which name another author now, or none.
                std::vector<NodeId> metadata;
                for (NodeId id = 1; id <= doc.nodes.size(); ++id)
                    if (doc.has(id) && doc.get(id).kind == NodeKind::Metadata)
                        metadata.push_back(id);
                if (metadata.empty())
                    break;
                const NodeId chosen = metadata[pick(metadata.size())];
                // The node stays and only its words are replaced, so a kept block that is
                // recognised by its id alone would go on naming the old author.
                doc.edit(chosen).spans.clear();
                doc.append_text(chosen, name());
                if (pick(2) == 0)
                    doc.edit(chosen).spans.back().set_rel(SharedString("author"));
                break;
            }
            }
            // Every name is counted after every step, also those the edit did not touch, so that a
            // count left over from before shows at the step that made it wrong.
            for (const std::string& each : names) {
                const std::string key = agent_key({.name = each});
                ASSERT_EQ(kept.count(doc, key), nodes_by_agent(doc, key).size())
                    << each << ", seed " << seed << ", step " << step;
            }
        }
    }
}

TEST(Attribution, OfAQuoteIsThatOfItsSourceOrElseItsQuoterSpeaksIt)
{
    // Bob's words stand two quotes deep, yet they make one link, back to Ada's paragraph.
    const auto [doc, selection] = read_outline(R"(message[src=Ada](p("what I said before")) )"
                                               R"(message[src=Bob](quote(quote(p("what I said before|")))))");
    const Caret caret = selection.active;
    std::vector<QuoteLink> links = find_quote_links(doc);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(shown(attribution_at(doc, caret, links)), "Ada quoted");

    // A copy of the link marked in_quoted is enough to withdraw Ada: the passage is still quoted,
    // but by no known author.
    links.push_back(links.front());
    links.back().in_quoted = true;
    const Attribution unknown = attribution_at(doc, caret, links);
    EXPECT_EQ(shown(unknown), "quoted");
    // With the author unknown, the speaker is taken from the message around the node, through both
    // quotes: Bob for the caret, Ada for the first paragraph.
    EXPECT_EQ(shown(speaker_attribution(doc, caret.node, unknown)), "Bob");
    EXPECT_EQ(shown(speaker_attribution(doc, first_text_node(doc, doc.root), unknown)), "Ada");
}

TEST(Attribution, ListsWhatAnAgentWroteWithoutQuotesAndReplies)
{
    // Ada's message holds a quote and a reply by Bob, which in turn holds a reply by Ada. Both q
    // and b are left out, while c counts again and d is still hers after the reply, so the text is
    // "acd". Her two messages make the two nodes.
    const Document doc =
        read_outline(
            R"(message[src=Ada](p("a") quote("q") message[src=Bob](p("b") message[src=Ada](ul(li("c")))) p("d")))")
            .doc;
    std::string written;
    for (const NodeId id : text_nodes_by_agent(doc, "name:Ada"))
        written += plain_text(doc, id);
    EXPECT_EQ(written, "acd");
    EXPECT_EQ(nodes_by_agent(doc, "name:Ada").size(), 2u);
    EXPECT_TRUE(nodes_by_agent(doc, "").empty());
}

}  // namespace
}  // namespace quorvel
