/*
 * Checks how typed link and citation text is split into its parts, and how targets and keys are
 * suggested from plain text.
 */
#include <gtest/gtest.h>

#include "editing/span_targets.h"

namespace quorvel {
namespace {

TEST(SpanTargets, SplitsALinkFromItsRelation)
{
    const struct {
        const char* typed;
        const char* href;
        const char* rel;
    } cases[] = {
        {"#term", "#term", ""},
        {"#term rel= glossary more", "#term", "glossary"},
        {"#term {rel=glossary}", "#term", "glossary"},
        {"https://example.org/watch?rel=0", "https://example.org/watch?rel=0", ""},
        {"a?barrel=1{rel=next}", "a?barrel=1", "next"},
    };
    // A relation needs a space or a brace before "rel=", so the query "?rel=0" and the end of
    // "barrel=1" stay in the address. Its value is one word: "more" is dropped.
    for (const auto& [typed, href, rel] : cases) {
        EXPECT_EQ(parse_typed_link(typed).href, href) << typed;
        EXPECT_EQ(parse_typed_link(typed).rel, rel) << typed;
    }
}

TEST(SpanTargets, ReadsAndSuggestsCitationKeys)
{
    EXPECT_EQ(parse_typed_citation_key("cite:#knuth"), "knuth");
    // The comma and the space each become a hyphen, while the closing mark leaves none. Text with
    // nothing usable gives "key", and long text is cut to 32 characters.
    EXPECT_EQ(suggest_citation_key("Hello, World!"), "hello--world");
    EXPECT_EQ(suggest_citation_key("?!"), "key");
    EXPECT_EQ(suggest_citation_key(std::string(40, 'A')), std::string(32, 'a'));
}

TEST(SpanTargets, SuggestsALinkTargetOfOneLine)
{
    EXPECT_EQ(suggest_link_target("Intro"), "#Intro");
    // Line breaks and tabs become single spaces, and the space at the end goes.
    EXPECT_EQ(suggest_link_target("First para.\n\nSecond\tpara. "), "#First para. Second para.");
}

}  // namespace
}  // namespace quorvel
