/*
 * Turns a server's highlighting into a class per character for the document's code blocks.
 * `semantic_legend` maps the server's type numbers to classes, `parse_semantic_tokens` makes
 * relative positions absolute, and `semantic_overlays` walks the document and the ordered tokens
 * side by side with a `TokenCursor`. The walk must arrive at the line numbers of the text that the
 * tokens refer to, or the classes land on the wrong lines.
 */
#include "code/lsp_semantic_tokens.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <utility>

#include "document/metadata_record.h"
#include "document/tree_walk.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "foundation/utf8.h"

namespace quorvel::lsp {
namespace {

struct TokenType {
    std::string_view name;
    CodeToken cls;
};

// These names are announced to the server, but its legend is matched by name, so the order here
// need not agree with the server's.
constexpr auto kTokenTypes = std::to_array<TokenType>({
    {"keyword", CodeToken::Keyword},
    {"modifier", CodeToken::Keyword},
    {"namespace", CodeToken::Type},
    {"type", CodeToken::Type},
    {"class", CodeToken::Type},
    {"enum", CodeToken::Type},
    {"interface", CodeToken::Type},
    {"struct", CodeToken::Type},
    {"typeParameter", CodeToken::Type},
    {"string", CodeToken::String},
    {"regexp", CodeToken::String},
    {"comment", CodeToken::Comment},
    {"number", CodeToken::Number},
    {"macro", CodeToken::Preprocessor},
    {"decorator", CodeToken::Preprocessor},
    {"function", CodeToken::Function},
    {"method", CodeToken::Function},
    {"variable", CodeToken::Variable},
    {"property", CodeToken::Variable},
    {"enumMember", CodeToken::Variable},
    {"event", CodeToken::Variable},
    {"parameter", CodeToken::Parameter},
});

/// On the wire a token is its line and character relative to the token before, its length, its type and
/// its modifiers.
constexpr std::size_t kNumbersPerToken = 5;

/// Follows the text and its tokens together, so that each is passed once.
class TokenCursor {
public:
    // Only views are kept, so the tokens and the legend must outlive the cursor.
    TokenCursor(std::span<const SemanticToken> tokens, std::span<const CodeToken> legend)
        : ahead_(tokens), legend_(legend)
    {
    }

    /// Moves past a text and returns the class of each of its characters.
    std::vector<CodeToken> pass(std::string_view text)
    {
        std::vector<CodeToken> classes;
        for (std::size_t at = 0; at < text.size();) {
            const char32_t code_point = utf8_next(text, at);
            if (code_point == U'\n') {
                classes.push_back(CodeToken::Plain);
                ++line_;
                column_ = 0;
            } else {
                classes.push_back(class_here());
                // Classes are counted per code point but columns in UTF-16 units, as tokens are,
                // so an emoji adds one class and two columns.
                column_ += utf16_size(code_point);
            }
        }
        return classes;
    }

private:
    bool lies_behind(const SemanticToken& token) const
    {
        const std::size_t end = std::size_t{token.character} + token.length;
        return token.line < line_ || (token.line == line_ && end <= column_);
    }

    CodeToken class_here()
    {
        // Dropped tokens are not looked at again, which is why they must come in text order.
        while (!ahead_.empty() && lies_behind(ahead_.front()))
            ahead_ = ahead_.subspan(1);
        if (ahead_.empty())
            return CodeToken::Plain;
        const SemanticToken& token = ahead_.front();
        const bool covers = token.line == line_ && token.character <= column_;
        // A token further on stays in front and leaves this character plain, as does a type number
        // beyond the legend.
        return covers && token.type < legend_.size() ? legend_[token.type] : CodeToken::Plain;
    }

    std::span<const SemanticToken> ahead_;
    std::span<const CodeToken> legend_;
    std::size_t line_ = 0;
    std::size_t column_ = 0;
};

}  // namespace

std::vector<std::string_view> semantic_token_types()
{
    std::vector<std::string_view> names(kTokenTypes.size());
    std::ranges::transform(kTokenTypes, names.begin(), &TokenType::name);
    return names;
}

std::vector<CodeToken> semantic_legend(const Json* result)
{
    if (!result)
        return {};
    std::vector<CodeToken> legend;
    for (const Json& name : result->at("capabilities/semanticTokensProvider/legend/tokenTypes").items) {
        const auto known = std::ranges::find(kTokenTypes, name.text, &TokenType::name);
        // An unknown name still takes a place, because tokens refer to types by index: "class",
        // "label", "number" become Type, Plain, Number.
        legend.push_back(known == kTokenTypes.end() ? CodeToken::Plain : known->cls);
    }
    return legend;
}

std::vector<SemanticToken> parse_semantic_tokens(const Json* result)
{
    if (!result)
        return {};
    std::vector<SemanticToken> tokens;
    SemanticToken token;
    for (std::span data = (*result)["data"].items; data.size() >= kNumbersPerToken;
         data = data.subspan(kNumbersPerToken)) {
        const auto number = [&](std::size_t index) { return saturate<std::uint32_t>(data[index].integer()); };
        const std::uint32_t lines_down = number(0);
        token = {.line = saturating_add(token.line, lines_down),
                 .character = saturating_add(lines_down == 0 ? token.character : 0, number(1)),
                 .length = number(2),
                 .type = number(3)};
        tokens.push_back(token);
    }
    return tokens;
}

CodeOverlays semantic_overlays(const Document& doc, const std::vector<SemanticToken>& tokens,
                               const std::vector<CodeToken>& legend)
{
    CodeOverlays overlays;
    TokenCursor cursor(tokens, legend);
    for (const NodeView node : TreeWalk(doc, doc.root)) {
        const std::string text = record_text(node);
        const std::string_view as_sent = trimmed_right(text, "\n");
        if (as_sent.empty())
            continue;
        std::vector<CodeToken> classes = cursor.pass(as_sent);
        cursor.pass("\n\n");

        const bool has_tokens =
            std::ranges::any_of(classes, [](CodeToken cls) { return cls != CodeToken::Plain; });
        if (node.kind == NodeKind::CodeBlock && has_tokens) {
            // The trimmed line feeds get classes too, so that there is one for each character of
            // the block's own text.
            classes.resize(utf8_length(text), CodeToken::Plain);
            overlays[node.id] = {code_text_hash(text), std::move(classes)};
        }
    }
    return overlays;
}

}  // namespace quorvel::lsp
