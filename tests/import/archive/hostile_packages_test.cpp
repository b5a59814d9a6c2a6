#include <chrono>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "../nested_tags.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "import/pandoc.h"
#include "support/scoped_user_dirs.h"
#include "support/time_budget.h"
#include "zip_fixture.h"

namespace quorvel {
namespace {

using test::zip_of;
using test::ZipFile;

using test::repeated_tags;

struct Hostile {
    std::string_view file;
    std::vector<ZipFile> (*package)();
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
    {"creators.epub", [] { return epub_of(repeated_tags("<dc:creator>"), "<p>omega</p>"); }},
    {"notes.epub",
     [] {
         return epub_of("",
                        repeated_tags("<aside epub:type=footnote><a epub:type=noteref href=#x>") + "omega");
     }},
    {"tables.docx",
     [] {
         return std::vector<ZipFile>{{"word/document.xml", "<w:body>" + repeated_tags("<w:tbl><w:tr><w:tc>") +
                                                               "<w:p><w:r><w:t>omega</w:t></w:r></w:p>"}};
     }},
    {"paragraphs.docx",
     [] {
         return std::vector<ZipFile>{{"word/document.xml", "<w:body>" + repeated_tags("<w:p><w:hyperlink>") +
                                                               "<w:r><w:t>omega</w:t></w:r>"},
                                     {"word/styles.xml", repeated_tags("<w:style w:type=character><w:rPr>")},
                                     {"word/footnotes.xml", repeated_tags("<w:footnote w:id=1>")}};
     }},
    {"lists.odt",
     [] {
         return std::vector<ZipFile>{
             {"content.xml",
              "<office:text>" + repeated_tags("<text:list><text:list-item><text:span>") + "omega"},
             {"styles.xml", repeated_tags("<style:style style:name=a style:parent-style-name=a>")}};
     }},
    {"notes.odt",
     [] {
         return std::vector<ZipFile>{{"content.xml", "<office:text><text:p><text:note><text:note-body>omega" +
                                                         repeated_tags("<text:note><text:note-body>")}};
     }},
};

TEST(HostilePackages, EndPromptlyWithTheirText)
{
    test::ScopedUserDirs dirs;
    for (const auto& [file, package] : kHostile) {
        const auto started = std::chrono::steady_clock::now();
        const ImportResult result = import_via_pandoc(dirs.write(file, zip_of(package())));
        EXPECT_LT(std::chrono::steady_clock::now() - started, test::time_budget(std::chrono::seconds(3)))
            << file;
        ASSERT_TRUE(result.ok) << file << ": " << result.error;
        EXPECT_TRUE(contains(read_file(result.markdown_path).bytes, "omega")) << file;
    }
}

}  // namespace
}  // namespace quorvel
