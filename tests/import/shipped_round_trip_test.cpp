#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "document/kinds.h"
#include "document/metadata_record.h"
#include "document/tree_walk.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "import/format_choice.h"
#include "markup/plain_text.h"
#include "support/document_outline.h"
#include "support/temp_dir.h"

// Every document that the program ships goes the way a person's edits go: opened as the program opens it,
// saved in its own format, exported in each format the program writes, and opened again.

namespace quorvel {
namespace {

namespace fs = std::filesystem;

struct ShippedDocument {
    std::string path;  ///< Relative to the data directory, which is all the format choice looks at.
    std::string text;
};

/// The pages the program ships and opens as documents: all of them but pictures, sound, fonts, icons and
/// style sheets.
std::vector<ShippedDocument> shipped_documents()
{
    std::vector<ShippedDocument> found;
    const fs::path data = data_dir();
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(data)) {
        const std::string path = entry.path().lexically_relative(data).generic_string();
        if (!entry.is_regular_file() || starts_with_any(path, {"fonts/", "icons/", "styles/"}))
            continue;
        std::string text = test::read_test_file(entry.path().string());
        if (!looks_like_binary(text))
            found.push_back({path, std::move(text)});
    }
    std::ranges::sort(found, {}, &ShippedDocument::path);
    return found;
}

// What a person types at the start of a block, and at its end. Org has no escapes, so nothing here is Org
// syntax within a line; nor does its table have a way to hold a "|".
constexpr std::string_view kTypedFirst = "1. # > - + * ";
constexpr std::string_view kTypedLast = " typed 50% a_b, [d] x*y #z (e) 3. f\\g <h> `j` ~~l~~ -----";

/// Plain text and source code, which nothing shipped is written in, with the spacing people leave.
const ShippedDocument kLineFiles[] = {
    {"notes.txt", "\n\nTitle\n\n\n  indented line\n\ttabbed\n\n\n\n*not* [markup] a_b\n"},
    {"notes-crlf.txt", "one\r\ntwo\r\n\r\nthree\r\n"},
    {"tool.py",
     "#!/usr/bin/env python3\n\n\ndef f():\n    \"\"\"A doc string\n\n    over an empty line.\"\"\"\n"
     "\treturn 1\n\n\n\nprint(f())\n"},
    {"main.c", "/* a\n\nb */\nint main(void)\n{\n\n    return 0;\n}\n"},
};

/// Neighbouring runs that differ in nothing but their text are one run to a reader, so they count as one.
Document with_runs_joined(Document doc)
{
    std::vector<NodeId> ids;
    for (const NodeView node : TreeWalk(doc, doc.root))
        ids.push_back(node.id);
    for (const NodeId id : ids) {
        InlineSpans& spans = doc.edit(id).spans;
        std::vector<InlineSpan> joined;
        for (InlineSpan& span : spans) {
            const bool object = span.kind == InlineKind::Image || span.kind == InlineKind::Math;
            if (!joined.empty() && !object) {
                InlineSpan& last = joined.back();
                InlineSpan probe = span;
                probe.text = last.text;
                if (probe == last) {
                    last.text += span.text;
                    continue;
                }
            }
            joined.push_back(std::move(span));
        }
        spans = std::move(joined);
    }
    return doc;
}

/// The whole of a document that a format can hold: its strings, its tree, every attribute and every run.
std::string tree_form(const Document& doc)
{
    return concat({"title=", doc.meta.title, " lang=", doc.meta.lang, " author=", doc.meta.author,
                   "\nfront matter=", doc.meta.front_matter, "\n", document_outline(with_runs_joined(doc))});
}

/// What a document is in its own format: plain text and source code are their lines, however they fall
/// into blocks.
std::string document_form(const Document& doc)
{
    return doc.plain_lines ? serialize_plain_text(doc) : tree_form(doc);
}

/// A word as a reader sees it: brackets part words, and the stops that end sentences are not part of one.
std::string_view bare_word(std::string_view word)
{
    constexpr std::string_view kAround = "(){}*_~`\"'.,:;!?";
    const std::size_t first = word.find_first_not_of(kAround);
    if (first == std::string_view::npos)
        return {};
    return word.substr(first, word.find_last_not_of(kAround) - first + 1);
}

/// What a format may drop or run together, because it has no way to write it.
struct Allowance {
    bool drops_tex = false;           ///< The TeX of formulas.
    bool runs_references_on = false;  ///< Footnote references run on from the word before them.
    bool drops_links = false;         ///< The addresses of links within a paragraph.
};

/// The text of a block as a person reads it: formulas as their TeX, references in brackets.
std::string readable_text(NodeView node, Allowance allowance)
{
    if (metadata_is_record(node))
        return record_text(node);
    std::string text;
    for (const InlineSpan& span : node.spans) {
        if (span.kind == InlineKind::Math)
            text += allowance.drops_tex ? std::string_view() : std::string_view(span.src());
        else if (span.kind == InlineKind::FootnoteRef && !allowance.runs_references_on)
            text += concat({"[", span.text, "]"});
        else if (span.kind != InlineKind::Image)
            text += span.text;
    }
    return text;
}

/// Every word of the document's text, with how often it stands there.
std::map<std::string, int> words_of(const Document& doc, Allowance allowance)
{
    std::map<std::string, int> words;
    for (const NodeView node : TreeWalk(doc, doc.root)) {
        const std::string text = readable_text(node, allowance);
        for (const std::string_view word : split_words(text, " \t\n\r[]"))
            if (const std::string_view bare = bare_word(word); !bare.empty())
                ++words[std::string(bare)];
    }
    return words;
}

/// The address of every link, with how often it stands there; none when the format drops them.
std::map<std::string, int> links_of(const Document& doc, Allowance allowance)
{
    std::map<std::string, int> links;
    if (!allowance.drops_links)
        for (const NodeView node : TreeWalk(doc, doc.root))
            for (const InlineSpan& span : node.spans)
                if (span.kind == InlineKind::Link && !span.href().empty())
                    ++links[std::string(span.href())];
    return links;
}

/// The words of `before` that `after` lacks or holds fewer times, which are lost or garbled.
std::vector<std::string> missing_words(const std::map<std::string, int>& before,
                                       const std::map<std::string, int>& after)
{
    std::vector<std::string> missing;
    for (const auto& [word, times] : before)
        if (const auto kept = after.find(word); kept == after.end() || kept->second < times)
            missing.push_back(word);
    return missing;
}

/// A format the program exports to, and what of a document it cannot hold.
struct ExportFormat {
    std::string_view path;
    bool holds_everything = false;
    Allowance allowance;
};

// XML holds the whole tree. Of the others every word is asked, and of markup and Org every link address
// too; marks, the attributes of runs and blocks, and the shape of the tree are not, since Org, gemtext
// and plain text hold only some of them. Gemtext keeps the address of a link only when the link is a
// line of its own, and plain text keeps neither addresses nor the TeX of formulas.
constexpr ExportFormat kExports[] = {
    {"export.xml", true, {}},
    {"export.md", false, {}},
    {"export.org", false, {}},
    {"export.gmi", false, {.drops_links = true}},
    {"export.txt", false, {.drops_tex = true, .runs_references_on = true, .drops_links = true}},
};

/// Opened, saved in its own format and opened again, the document is the same, and saving it again writes
/// the same bytes.
void expect_saved_unchanged(const Document& opened, std::string_view path, std::string_view name)
{
    const std::string saved = serialize_document(opened, path);
    const Document again = parse_document(saved, path);
    EXPECT_EQ(document_form(again), document_form(opened)) << name << " saved as\n" << saved;
    EXPECT_EQ(serialize_document(again, path), saved) << name << ": a second save changes it";
}

void expect_exports_keep_the_text(const Document& opened, std::string_view name)
{
    for (const ExportFormat& format : kExports) {
        const std::string exported = serialize_document(opened, format.path);
        const Document again = parse_document(exported, format.path);
        // XML holds all but the mark of plain lines, which the path gives.
        if (format.holds_everything) {
            EXPECT_EQ(tree_form(again), tree_form(opened)) << name << " as " << format.path;
        }
        const std::vector<std::string> missing =
            missing_words(words_of(opened, format.allowance), words_of(again, format.allowance));
        EXPECT_TRUE(missing.empty()) << name << " as " << format.path << " loses " << join(missing, " | ")
                                     << " in\n"
                                     << exported;
        const std::vector<std::string> links =
            missing_words(links_of(opened, format.allowance), links_of(again, format.allowance));
        EXPECT_TRUE(links.empty()) << name << " as " << format.path << " breaks the links "
                                   << join(links, " | ");
        // What the export could not hold is gone once it is opened, and the first save may write what is
        // left in its usual form; a second save changes nothing.
        const std::string saved = serialize_document(again, format.path);
        EXPECT_EQ(serialize_document(parse_document(saved, format.path), format.path), saved)
            << name << " as " << format.path << ": a second save changes it";
    }
}

/// The document with a few characters typed at the start and at the end of the first block of each kind
/// that holds text, of the kinds that the formats have to guard.
Document typed_into(Document doc)
{
    std::vector<NodeKind> typed;
    std::vector<NodeId> blocks;
    for (const NodeView node : TreeWalk(doc, doc.root))
        if (!node.spans.empty() && std::ranges::count(typed, node.kind) == 0) {
            typed.push_back(node.kind);
            blocks.push_back(node.id);
        }
    for (const NodeId id : blocks) {
        InlineSpans& spans = doc.edit(id).spans;
        spans.insert(spans.begin(), InlineSpan{.text = std::string(kTypedFirst)});
        spans.push_back(InlineSpan{.text = std::string(kTypedLast)});
    }
    return doc;
}

/// The shipped documents and the files in plain lines, each as it was opened and with a few words typed.
struct Case {
    std::string name;
    std::string path;
    Document opened;
};

std::vector<Case> cases()
{
    std::vector<ShippedDocument> files = shipped_documents();
    files.insert(files.end(), std::begin(kLineFiles), std::end(kLineFiles));
    std::vector<Case> all;
    for (const ShippedDocument& file : files) {
        Document opened = parse_document(file.text, file.path);
        all.push_back({file.path + " (edited)", file.path, typed_into(opened)});
        all.push_back({file.path, file.path, std::move(opened)});
    }
    return all;
}

TEST(ShippedDocuments, AreAllFound)
{
    const std::vector<ShippedDocument> files = shipped_documents();
    for (const std::string_view suffix : {"examples/help.md", ".org", ".gmi", ".sexp", ".xml", "FORMAT.md"})
        EXPECT_TRUE(std::ranges::any_of(files, [&](const auto& file) { return file.path.ends_with(suffix); }))
            << suffix;
}

TEST(ShippedDocuments, InPlainLinesSaveAsTheyWereRead)
{
    // Plain text ends its lines with line feeds alone; source code keeps them as they were.
    for (const auto& [path, text] : kLineFiles) {
        const std::string expected = path.ends_with(".txt") ? replace_all(text, "\r", "") : text;
        EXPECT_EQ(serialize_document(parse_document(text, path), path), expected) << path;
    }
}

TEST(ShippedDocuments, SaveInTheirOwnFormatUnchanged)
{
    for (const Case& one : cases())
        expect_saved_unchanged(one.opened, one.path, one.name);
}

TEST(ShippedDocuments, ExportWithoutLosingAWord)
{
    for (const Case& one : cases())
        expect_exports_keep_the_text(one.opened, one.name);
}

}  // namespace
}  // namespace quorvel
