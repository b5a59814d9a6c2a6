#include "code/source_document.h"

#include <cstddef>
#include <vector>

#include "code/file_language.h"
#include "code/lexer.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

/// The text between the empty lines at which a file may be cut, each with the line feed that ends it.
std::vector<std::string_view> cut_into_chunks(std::string_view text,
                                              const std::vector<HighlightToken>& tokens)
{
    std::vector<std::string_view> chunks;
    std::size_t start = 0;
    auto token = tokens.begin();
    const auto next_gap = [&](std::size_t from) {
        return text.find("\n\n", text.find_first_not_of('\n', from));
    };

    for (std::size_t gap = next_gap(0); gap != std::string_view::npos;) {
        const std::size_t cut = gap + 1;
        while (token != tokens.end() && token->end <= cut)
            ++token;
        if (token == tokens.end() || token->start >= cut) {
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
    for (const std::string_view chunk : cut_into_chunks(text, highlight_code(language, text)))
        doc.append_text(add_block(), trimmed_right(chunk, "\n"));
    if (text.empty())
        add_block();
    return doc;
}

}  // namespace quorvel
