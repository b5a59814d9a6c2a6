#include "code/source_document.h"

#include <cstddef>
#include <optional>
#include <vector>

#include "code/file_language.h"
#include "code/lexer.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

/// The text between the empty lines at which a file may be cut, each with the line feed that ends it. A line
/// feed lies inside a comment or string unless the lexer began a line after it: `fresh_lines` holds those
/// line starts, and is none for an unknown language, where nothing spans lines.
std::vector<std::string_view> cut_into_chunks(std::string_view text,
                                              const std::optional<std::vector<std::size_t>>& fresh_lines)
{
    std::vector<std::string_view> chunks;
    std::size_t start = 0;
    std::size_t fresh = 0;
    const auto outside_tokens = [&](std::size_t line_feed) {
        if (!fresh_lines)
            return true;
        while (fresh < fresh_lines->size() && (*fresh_lines)[fresh] <= line_feed)
            ++fresh;
        return fresh < fresh_lines->size() && (*fresh_lines)[fresh] == line_feed + 1;
    };
    const auto next_gap = [&](std::size_t from) {
        return text.find("\n\n", text.find_first_not_of('\n', from));
    };

    for (std::size_t gap = next_gap(0); gap != std::string_view::npos;) {
        const std::size_t cut = gap + 1;
        if (outside_tokens(cut)) {
            chunks.push_back(text.substr(start, cut - start));
            start = cut + 1;
        }
        gap = next_gap(cut);
    }
    if (start < text.size())
        chunks.push_back(text.substr(start));
    return chunks;
}

}  // namespace

Document source_code_document(std::string_view text, std::string_view lang)
{
    Document doc;
    doc.plain_lines = true;
    doc.create(NodeKind::Doc);

    const SharedString language = code_language(lang);
    const auto add_block = [&] {
        const NodeId block = doc.create(NodeKind::CodeBlock, doc.root);
        doc.edit(block).set_src(language);
        return block;
    };
    // What follows the last empty line can hold no cut. Lexing the text up to it gives the line starts that
    // lexing it whole gives there, once the few bytes are added that a rule may look at to tell whether
    // a construct opens, as a raw string's delimiter.
    const std::size_t last_empty_line = text.rfind("\n\n");
    const std::string_view cut_in = last_empty_line == std::string_view::npos
                                        ? std::string_view()
                                        : text.substr(0, last_empty_line + 2 + kLexerLookAhead);
    for (const std::string_view chunk : cut_into_chunks(text, fresh_line_starts(language, cut_in)))
        doc.append_text(add_block(), trimmed_right(chunk, "\n"));
    if (text.empty())
        add_block();
    return doc;
}

}  // namespace quorvel
