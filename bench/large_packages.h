#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "large_inputs.h"
#include "support/zip_fixture.h"

// Packages that unpack to far more than they hold, packed with the tests' own archive writer.

namespace quorvel::app {

/// A file of a package whose middle is `period` over and over for `bytes`, packed into few bytes.
inline test::ZipFile repeating_file(std::string name, const std::string& head, std::string_view period,
                                    std::size_t bytes, const std::string& tail)
{
    return {.name = std::move(name),
            .content = head + test::repeated_text(period, bytes) + tail,
            .packed = test::deflated_repeats(head, period, bytes, tail)};
}

/// An EPUB of `chapters` chapters of `bytes` of paragraphs each, each under what one file of an archive
/// may unpack to.
inline std::string large_epub(std::size_t chapters, std::size_t bytes)
{
    std::string manifest;
    std::string spine;
    std::vector<test::ZipFile> files = {
        {"mimetype", "application/epub+zip"},
        {"META-INF/container.xml",
         R"(<container><rootfiles><rootfile full-path="OPS/book.opf"/></rootfiles></container>)"}};
    const std::string paragraph = repeated_paragraph("<p>", "</p>");
    for (std::size_t chapter = 1; chapter <= chapters; ++chapter) {
        const std::string name = "chapter" + std::to_string(chapter) + ".xhtml";
        manifest += "<item id=\"c" + std::to_string(chapter) + "\" href=\"" + name +
                    "\" media-type=\"application/xhtml+xml\"/>";
        spine += "<itemref idref=\"c" + std::to_string(chapter) + "\"/>";
        const std::string title = "Chapter " + std::to_string(chapter);
        files.push_back(repeating_file("OPS/" + name,
                                       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html "
                                       "xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>" +
                                           title + "</title></head><body><h1>" + title + "</h1>\n",
                                       paragraph, bytes, "</body></html>\n"));
    }
    files.push_back({"OPS/book.opf", "<package><metadata><dc:title>Long</dc:title></metadata><manifest>" +
                                         manifest + "</manifest><spine>" + spine + "</spine></package>"});
    return test::zip_of(files);
}

/// A word-processing document whose body is `bytes` of paragraphs.
inline std::string large_docx(std::size_t bytes)
{
    return test::zip_of({repeating_file("word/document.xml", "<w:document><w:body>",
                                        repeated_paragraph("<w:p><w:r><w:t>", "</w:t></w:r></w:p>"), bytes,
                                        "</w:body></w:document>")});
}

/// A word-processing document of one table row of `cells` cells that each span `span` columns.
inline std::string spanned_cells_docx(std::size_t cells, std::size_t span)
{
    std::string row;
    for (std::size_t cell = 0; cell < cells; ++cell)
        row += "<w:tc><w:tcPr><w:gridSpan w:val=\"" + std::to_string(span) +
               "\"/></w:tcPr><w:p><w:r><w:t>x</w:t></w:r></w:p></w:tc>";
    return test::zip_of({{"word/document.xml", "<w:document><w:body><w:tbl><w:tr>" + row +
                                                   "</w:tr></w:tbl></w:body></w:document>"}});
}

/// A text document of one table row of `cells` cells that each span `span` columns.
inline std::string spanned_cells_odt(std::size_t cells, std::size_t span)
{
    std::string row;
    for (std::size_t cell = 0; cell < cells; ++cell)
        row += "<table:table-cell table:number-columns-spanned=\"" + std::to_string(span) +
               "\"><text:p>x</text:p></table:table-cell>";
    return test::zip_of(
        {{"mimetype", "application/vnd.oasis.opendocument.text"},
         {"content.xml", "<office:document-content><office:body><office:text><table:table><table:table-row>" +
                             row +
                             "</table:table-row></table:table></office:text></office:body>"
                             "</office:document-content>"}});
}

}  // namespace quorvel::app
