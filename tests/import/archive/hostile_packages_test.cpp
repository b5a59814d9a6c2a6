/*
 * Feeds the importers packages built to be costly and checks that the work grows linearly with
 * their size and that the text still comes through. The first test repeats tags in EPUB, DOCX and
 * ODT parts and goes through the whole import, from a file on disk to the Markdown it yields. The
 * second builds EPUB books of many chapters in several layouts and converts them in memory. In
 * both, the word "omega" stands for the text that must survive.
 */
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "../nested_tags.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "import/archive/package_formats.h"
#include "import/pandoc.h"
#include "markup/markup.h"
#include "support/scoped_user_dirs.h"
#include "support/work_growth.h"
#include "support/zip_fixture.h"

namespace quorvel {
namespace {

using test::zip_of;
using test::ZipFile;

using test::repeated_tags;

// `package` is a plain function pointer, so the table's lambdas cannot capture anything. `file`
// ends the name of the file written, and as the import is given only a path, its extension must
// fit the format.
struct Hostile {
    std::string_view file;
    std::vector<ZipFile> (*package)(std::size_t tags);
};

// The full-path here has to match the name under which epub_of and long_book store their package
// file, or the book has no manifest to read.
constexpr std::string_view kEpubContainer =
    R"(<container><rootfiles><rootfile full-path="p.opf"/></rootfiles></container>)";

// The smallest chain that leads to a chapter: the container names p.opf, whose manifest maps the
// id "c" to c.xhtml, which the spine then reads.
std::vector<ZipFile> epub_of(std::string opf_metadata, std::string chapter)
{
    return {
        {"META-INF/container.xml", std::string(kEpubContainer)},
        {"p.opf", concat({"<package><metadata>", opf_metadata,
                          "</metadata><manifest><item id=\"c\" "
                          "href=\"c.xhtml\" media-type=\"application/xhtml+xml\"/></manifest><spine><itemref "
                          "idref=\"c\"/></spine></package>"})},
        {"c.xhtml", chapter}};
}

const Hostile kHostile[] = {
    {"creators.epub",
     [](std::size_t tags) { return epub_of(repeated_tags("<dc:creator>", tags), "<p>omega</p>"); }},
    {"notes.epub",
     [](std::size_t tags) {
         // The text comes after all the repeated tags, so it is kept only if the reader gets
         // through them.
         return epub_of("", repeated_tags("<aside epub:type=footnote><a epub:type=noteref href=#x>", tags) +
                                "omega");
     }},
    {"tables.docx",
     [](std::size_t tags) {
         return std::vector<ZipFile>{{"word/document.xml", "<w:body>" +
                                                               repeated_tags("<w:tbl><w:tr><w:tc>", tags) +
                                                               "<w:p><w:r><w:t>omega</w:t></w:r></w:p>"}};
     }},
    {"paragraphs.docx",
     [](std::size_t tags) {
         // Loads three parts of the package at once, so the document, its styles and its footnotes
         // each have to be read in linear work. The footnotes all share one id.
         return std::vector<ZipFile>{
             {"word/document.xml",
              "<w:body>" + repeated_tags("<w:p><w:hyperlink>", tags) + "<w:r><w:t>omega</w:t></w:r>"},
             {"word/styles.xml", repeated_tags("<w:style w:type=character><w:rPr>", tags)},
             {"word/footnotes.xml", repeated_tags("<w:footnote w:id=1>", tags)}};
     }},
    {"lists.odt",
     [](std::size_t tags) {
         // Each style "a" names itself as its parent, so a reader that follows parents without a
         // stop would never end.
         return std::vector<ZipFile>{
             {"content.xml",
              "<office:text>" + repeated_tags("<text:list><text:list-item><text:span>", tags) + "omega"},
             {"styles.xml", repeated_tags("<style:style style:name=a style:parent-style-name=a>", tags)}};
     }},
    {"notes.odt",
     [](std::size_t tags) {
         // Here the text comes before the repeated notes, and must not be lost with whatever is
         // dropped after it.
         return std::vector<ZipFile>{{"content.xml", "<office:text><text:p><text:note><text:note-body>omega" +
                                                         repeated_tags("<text:note><text:note-body>", tags)}};
     }},
};

TEST(HostilePackages, EndPromptlyWithTheirText)
{
    test::ScopedUserDirs dirs;
    for (const auto& [file, package] : kHostile) {
        // The tag count goes into the name, so packages of different sizes do not overwrite one
        // another.
        const auto written = [&](std::size_t tags) {
            return dirs.write(concat({std::to_string(tags), "-", file}), zip_of(package(tags)));
        };
        // Declared outside the lambda so that the checks below see what the last measured run
        // produced.
        ImportResult result;
        const auto import = [&](const std::string& path) {
            // Each run converts afresh, not from what the run before left in the cache.
            invalidate_import(path);
            result = import_via_pandoc(path);
        };
        EXPECT_TRUE(test::grows_linearly(written, import, test::kHostileTagCount)) << file;
        ASSERT_TRUE(result.ok) << file << ": " << result.error;
        EXPECT_TRUE(contains(read_file(result.markdown_path).bytes, "omega")) << file;
    }
}

enum class BookShape {
    InOrder,          ///< The archive holds the chapters in the spine's order.
    Shuffled,         ///< In any order.
    WithoutSpine,     ///< Read in the manifest's order.
    WithPictures,     ///< A picture of its own in each chapter, beside it in the archive.
    InManyFolders,    ///< Chapters spread over folders, their pictures reached by "..".
    ManifestOnlyToo,  ///< Many manifest items that the spine does not read.
};

// The PNG signature followed by ordinary text, so it can be told by its first bytes but not
// decoded as a picture.
constexpr std::string_view kPng = "\x89PNG\r\n\x1A\n picture";

/// A book of `chapters` short chapters, the last of which says "omega".
std::string long_book(std::size_t chapters, BookShape shape)
{
    std::vector<ZipFile> files = {{"META-INF/container.xml", std::string(kEpubContainer)}};
    std::string manifest;
    std::string spine;
    for (std::size_t i = 0; i < chapters; ++i) {
        const std::string id = "c" + std::to_string(i);
        const bool in_folders = shape == BookShape::InManyFolders;
        // Chapters go round 97 folders: chapter 100 is part3/c100.xhtml, and its picture,
        // ../img/c100.png, leads back to img/c100.png at the top of the archive.
        const std::string folder = in_folders ? concat({"part", std::to_string(i % 97), "/"}) : "";
        manifest += concat(
            {"<item id=\"", id, "\" href=\"", folder, id, ".xhtml\" media-type=\"application/xhtml+xml\"/>"});
        spine += concat({"<itemref idref=\"", id, "\"/>"});
        std::string body =
            concat({"<h1>Chapter ", id, "</h1><p>", i + 1 == chapters ? "omega" : "words", "</p>"});
        if (shape == BookShape::WithPictures || in_folders) {
            body += concat({"<img src=\"", in_folders ? "../" : "", "img/", id, ".png\"/>"});
            files.push_back({concat({"img/", id, ".png"}), std::string(kPng)});
        }
        // These items are listed in the manifest alone; no such file is put into the archive.
        if (shape == BookShape::ManifestOnlyToo)
            manifest +=
                concat({"<item id=\"x", id, "\" href=\"extra/", id, ".css\" media-type=\"text/css\"/>"});
        files.push_back({concat({folder, id, ".xhtml"}), concat({"<html><body>", body, "</body></html>"})});
    }
    // The itemrefs go but the empty spine element stays, so the reading order has to come from the
    // manifest.
    if (shape == BookShape::WithoutSpine)
        spine.clear();
    files.push_back({"p.opf", concat({"<package><metadata><dc:title>Long</dc:title></metadata><manifest>",
                                      manifest, "</manifest><spine>", spine, "</spine></package>"})});
    // The container and p.opf are shuffled along with the chapters. Seeding with the chapter count
    // gives the same book for the same size on each run.
    if (shape == BookShape::Shuffled)
        std::ranges::shuffle(files, std::mt19937(static_cast<std::uint32_t>(chapters)));
    return zip_of(files);
}

// Every chapter is found in the archive's directory, so a book of many chapters must not read that
// directory for each of them.
TEST(HostilePackages, ABookOfManyChaptersOpensInWorkThatGrowsWithIt)
{
    // With a picture for each chapter this makes 64,002 archive entries. The classic zip directory
    // counts entries in 16 bits, up to 65,535, so there is little room to raise it.
    constexpr std::size_t kChapters = 32'000;
    for (const BookShape shape :
         {BookShape::InOrder, BookShape::Shuffled, BookShape::WithoutSpine, BookShape::WithPictures,
          BookShape::InManyFolders, BookShape::ManifestOnlyToo}) {
        std::optional<ConvertedDocument> converted;
        std::string error;
        // Works on bytes in memory, past the import cache, so nothing needs to be invalidated
        // between runs. The archive ends with the lambda while `converted` lives on, so the
        // converted document must not point into it.
        const auto convert = [&](const std::string& bytes) {
            std::optional<ZipArchive> archive = open_zip(bytes, &error);
            converted = archive ? convert_epub(*archive, &error) : std::nullopt;
        };
        const auto book = [shape](std::size_t chapters) { return long_book(chapters, shape); };
        EXPECT_TRUE(test::grows_linearly(book, convert, kChapters)) << static_cast<int>(shape);
        ASSERT_TRUE(converted) << static_cast<int>(shape) << ": " << error;
        EXPECT_TRUE(contains(serialize_markup(converted->doc), "omega")) << static_cast<int>(shape);
    }
}

}  // namespace
}  // namespace quorvel
