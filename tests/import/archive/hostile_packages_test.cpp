#include <cstddef>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "../nested_tags.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "import/pandoc.h"
#include "support/scoped_user_dirs.h"
#include "support/work_growth.h"
#include "support/zip_fixture.h"

namespace quorvel {
namespace {

using test::zip_of;
using test::ZipFile;

using test::repeated_tags;

struct Hostile {
    std::string_view file;
    std::vector<ZipFile> (*package)(std::size_t tags);
};

constexpr std::string_view kEpubContainer =
    R"(<container><rootfiles><rootfile full-path="p.opf"/></rootfiles></container>)";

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
         return std::vector<ZipFile>{
             {"word/document.xml",
              "<w:body>" + repeated_tags("<w:p><w:hyperlink>", tags) + "<w:r><w:t>omega</w:t></w:r>"},
             {"word/styles.xml", repeated_tags("<w:style w:type=character><w:rPr>", tags)},
             {"word/footnotes.xml", repeated_tags("<w:footnote w:id=1>", tags)}};
     }},
    {"lists.odt",
     [](std::size_t tags) {
         return std::vector<ZipFile>{
             {"content.xml",
              "<office:text>" + repeated_tags("<text:list><text:list-item><text:span>", tags) + "omega"},
             {"styles.xml", repeated_tags("<style:style style:name=a style:parent-style-name=a>", tags)}};
     }},
    {"notes.odt",
     [](std::size_t tags) {
         return std::vector<ZipFile>{{"content.xml", "<office:text><text:p><text:note><text:note-body>omega" +
                                                         repeated_tags("<text:note><text:note-body>", tags)}};
     }},
};

TEST(HostilePackages, EndPromptlyWithTheirText)
{
    test::ScopedUserDirs dirs;
    for (const auto& [file, package] : kHostile) {
        const auto written = [&](std::size_t tags) {
            return dirs.write(concat({std::to_string(tags), "-", file}), zip_of(package(tags)));
        };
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

}  // namespace
}  // namespace quorvel
