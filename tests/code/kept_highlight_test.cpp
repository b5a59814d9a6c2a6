#include <algorithm>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "code/kept_highlight.h"
#include "code/language_table.h"
#include "code/lexer.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

/// What texts in `lang` are made of: its own markers among words, numbers, quotes and line ends of all
/// kinds, so that comments, strings and raw strings open and close across lines as edits move them.
std::vector<std::string> fragments_of(const Lang& lang)
{
    std::vector<std::string> fragments = {"\n",    "\n",       "\n\n",   " ",    "\t",
                                          "word",  "Foo",      "x1",     "0x1F", "1e-5",
                                          ".5",    "é",        "\\",     "#",    "#include <a.h>",
                                          "[[",    "]]",       "[==[",   "]==]", "''",
                                          "'''",   "\"\"\"",   "R\"x(",  ")x\"", "r#\"",
                                          "\"#",   "@dec",     "key: ",  " = ",  "- ",
                                          "[sec]", "=begin\n", "=end\n", "{-",   "-}",
                                          "${",    "}",        "(",      ";",    ":",
                                          "--[[",  "`",        "u8\"",   "'a'"};
    for (const std::string_view marker : lang.line_comments)
        fragments.emplace_back(marker);
    for (const BlockComment& comment : lang.block_comments) {
        fragments.emplace_back(comment.opener);
        fragments.emplace_back(comment.closer);
    }
    for (const char quote : lang.quotes)
        fragments.push_back(std::string(1, quote));
    for (const std::string_view word : lang.keywords) {
        fragments.emplace_back(word);
        if (fragments.size() > 80)
            break;
    }
    return fragments;
}

std::string some_fragments(std::mt19937& random, const std::vector<std::string>& fragments, std::size_t count)
{
    std::string text;
    for (std::size_t each = 0; each < count; ++each)
        text += fragments[random() % fragments.size()];
    return text;
}

/// A place between two characters of the text.
std::size_t some_place(std::mt19937& random, const SpanText& text)
{
    return text.character_start(text.empty() ? 0 : random() % (text.size() + 1));
}

std::vector<CodeToken> all_classes(KeptHighlight& kept)
{
    const std::span<const CodeToken> classes = kept.classes();
    return {classes.begin(), classes.end()};
}

/// Whether the classes of the first `characters` characters that `kept` answers are those of the whole
/// text lexed anew, and are as many as were asked for.
::testing::AssertionResult first_classes_hold(KeptHighlight& kept, std::size_t characters,
                                              const std::vector<CodeToken>& whole)
{
    const std::span<const CodeToken> classes = kept.classes_through(characters);
    if (classes.size() < std::min(characters, whole.size()) || classes.size() > whole.size())
        return ::testing::AssertionFailure()
               << classes.size() << " classes for " << characters << " asked of " << whole.size();
    for (std::size_t character = 0; character < classes.size(); ++character)
        if (classes[character] != whole[character])
            return ::testing::AssertionFailure() << "character " << character << " of " << classes.size();
    return ::testing::AssertionSuccess();
}

/// Edits of every size at random places, each followed by a comparison with the classes of the whole text
/// lexed anew, as far as some random place or the whole way, so that edits meet texts lexed in part.
void expect_edits_keep_classes(const Lang& lang, std::size_t size, int edits, unsigned seed)
{
    std::mt19937 random(seed);
    const std::vector<std::string> fragments = fragments_of(lang);
    SpanText text;
    while (text.size() < size)
        text += some_fragments(random, fragments, 64);
    KeptHighlight kept(lang.name, text);
    if (seed % 2 == 0) {
        ASSERT_EQ(all_classes(kept), code_token_classes(lang.name, text.view())) << lang.name;
    }

    for (int edit = 0; edit < edits; ++edit) {
        const std::size_t at = some_place(random, text);
        const std::size_t removed_end = text.character_start(
            std::min(text.size(), at + (random() % 8 == 0 ? random() % 3000 : random() % 6)));
        const std::string inserted = some_fragments(random, fragments, random() % 4);
        text.replace(at, removed_end - at, inserted);
        kept.update(text);
        const std::vector<CodeToken> whole = code_token_classes(lang.name, text.view());
        const std::size_t asked = random() % 3 == 0 ? whole.size() : random() % (whole.size() + 1);
        ASSERT_TRUE(first_classes_hold(kept, asked, whole))
            << lang.name << ", seed " << seed << ", edit " << edit << " at " << at;
    }
    ASSERT_EQ(all_classes(kept), code_token_classes(lang.name, text.view()))
        << lang.name << ", seed " << seed;
}

TEST(KeptHighlight, EditsGiveTheClassesOfTheWholeTextInEveryLanguage)
{
    unsigned seed = 1;
    for (const Lang& lang : languages())
        for (const std::size_t size : {std::size_t{0}, std::size_t{300}, std::size_t{24'000}})
            expect_edits_keep_classes(lang, size, size == 0 ? 20 : 60, seed++);
}

TEST(KeptHighlight, EditsOfATextHeldInPiecesGiveTheClassesOfTheWholeText)
{
    for (const std::string_view lang : {"c", "python", "javascript", "lua", "rust"})
        for (const Lang& record : languages())
            if (record.name == lang)
                expect_edits_keep_classes(record, 3 * SpanText::kInPieces, 40, 7);
}

TEST(KeptHighlight, AnOpenerTypedLetterByLetterRecoloursTheLinesBelowUntilItsCloser)
{
    std::string lines;
    for (int line = 0; line < 4000; ++line)
        lines += "int x" + std::to_string(line) + " = \"s\"; // note\n";
    SpanText text(lines);
    KeptHighlight kept("c", text);
    const std::size_t at = lines.find('\n', lines.size() / 2) + 1;
    const std::string_view typed = "/* */";
    for (std::size_t letter = 0; letter < typed.size(); ++letter) {
        text.insert(at + letter, typed.substr(letter, 1));
        kept.update(text);
        const std::vector<CodeToken> whole = code_token_classes("c", text.view());
        ASSERT_EQ(all_classes(kept), whole) << typed.substr(0, letter + 1);
        // The type that opens the last line is in the comment while it stays open.
        EXPECT_EQ(whole[text.view().rfind("int")] == CodeToken::Comment, letter >= 1 && letter < 4);
    }
}

/// The openers of every comment and string of `lang` that may run across lines, each to be left open at
/// the top of a text.
std::vector<std::string> long_openers(const Lang& lang)
{
    std::vector<std::string> openers;
    for (const BlockComment& comment : lang.block_comments)
        openers.emplace_back(comment.opener);
    for (const char quote : lang.quotes)
        openers.emplace_back(1, quote);
    if (lang.triple_quotes)
        openers.insert(openers.end(), {"\"\"\"", "'''"});
    if (lang.delimited_raw_strings)
        openers.emplace_back("R\"x(");
    if (lang.hash_raw_strings)
        openers.emplace_back("r#\"");
    if (lang.long_brackets)
        openers.insert(openers.end(), {"[==[", "--[["});
    if (lang.indented_strings)
        openers.emplace_back("''");
    return openers;
}

TEST(KeptHighlight, EditsBelowAnOpenerLeftOpenAtTheTopGiveTheClassesOfTheWholeText)
{
    unsigned seed = 100;
    for (const Lang& lang : languages())
        for (const std::string& opener : long_openers(lang)) {
            std::mt19937 random(seed++);
            const std::vector<std::string> fragments = fragments_of(lang);
            // Lines of words, with now and then a fragment that may close, nest or open a token again.
            SpanText text(opener + " at the top\n");
            while (text.size() < 12'000)
                text += "word " + std::to_string(random() % 1000) +
                        (random() % 6 == 0 ? fragments[random() % fragments.size()] : "") + "\n";
            KeptHighlight kept(lang.name, text);
            ASSERT_EQ(all_classes(kept), code_token_classes(lang.name, text.view())) << lang.name << opener;
            for (int edit = 0; edit < 30; ++edit) {
                const std::size_t at = some_place(random, text);
                const std::size_t removed_end =
                    text.character_start(std::min(text.size(), at + random() % 4));
                text.replace(at, removed_end - at, some_fragments(random, fragments, random() % 3));
                kept.update(text);
                const std::vector<CodeToken> whole = code_token_classes(lang.name, text.view());
                const std::size_t asked = random() % 2 == 0 ? whole.size() : random() % (whole.size() + 1);
                ASSERT_TRUE(first_classes_hold(kept, asked, whole))
                    << lang.name << " below " << opener << ", edit " << edit << " at " << at;
            }
        }
}

TEST(KeptHighlight, ALetterInsideATokenOpenAcrossTheWholeTextRelexesOnlyNearIt)
{
    // Comments and strings of every kind that a letter can stand in for many lines, nested ones among them.
    for (const auto& [lang, opener] : {std::pair{"c", "/*"},
                                       {"cpp", "R\"x("},
                                       {"python", "\"\"\""},
                                       {"javascript", "`"},
                                       {"kotlin", "/* /*"},
                                       {"lua", "--[["}}) {
        std::string lines = std::string(opener) + "\n";
        for (int line = 0; line < 200'000; ++line)
            lines += "int x" + std::to_string(line) + " = 1;\n";
        SpanText text(lines);
        KeptHighlight kept(lang, text);
        ASSERT_EQ(all_classes(kept), code_token_classes(lang, lines)) << lang;
        for (const std::size_t at : {lines.size() - 2, lines.size() / 2, std::size_t{200}}) {
            text.insert(at, "x");
            kept.update(text);
            EXPECT_LT(kept.bytes_relexed(), 64'000U) << lang << " at " << at;
            EXPECT_EQ(all_classes(kept), code_token_classes(lang, text.view())) << lang << " at " << at;
        }
    }
}

TEST(KeptHighlight, AnUnknownLanguageHasNoClassesBeforeOrAfterAnEdit)
{
    SpanText text("int a;\n");
    KeptHighlight kept("no such language", text);
    EXPECT_TRUE(kept.classes().empty());
    text.insert(0, "x");
    kept.update(text);
    EXPECT_TRUE(kept.classes().empty());
}

TEST(KeptHighlight, TheFirstLinesAreLexedWithoutTheRestAndTheRestWhenAskedFor)
{
    std::string lines;
    for (int line = 0; line < 300'000; ++line)
        lines += "char *s" + std::to_string(line) + " = \"open;\n";
    SpanText text(lines);
    KeptHighlight kept("c", text);
    const std::vector<CodeToken> whole = code_token_classes("c", lines);
    EXPECT_TRUE(first_classes_hold(kept, 100, whole));
    EXPECT_LT(kept.classes_through(100).size(), lines.size() / 10);

    // A letter typed past the part that was read, and one within it.
    text.insert(lines.size() / 2, "x");
    kept.update(text);
    text.insert(3, "/");
    kept.update(text);
    const std::vector<CodeToken> edited = code_token_classes("c", text.view());
    EXPECT_TRUE(first_classes_hold(kept, 100, edited));
    EXPECT_EQ(all_classes(kept), edited);

    // A comment that held all of a text lexed whole, closed again: every line after it is new, yet the edit
    // relexes only what lies near it, and the rest when asked for.
    text.insert(0, "/*");
    kept.update(text);
    EXPECT_EQ(all_classes(kept), code_token_classes("c", text.view()));
    text.erase(0, 2);
    kept.update(text);
    EXPECT_TRUE(first_classes_hold(kept, 100, edited));
    EXPECT_LT(kept.classes_through(100).size(), lines.size() / 2);
    EXPECT_EQ(all_classes(kept), edited);
}

}  // namespace
}  // namespace quorvel
