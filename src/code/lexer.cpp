#include "code/lexer.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "code/language_table.h"
#include "code/lexer_rules.h"
#include "foundation/text.h"
#include "foundation/utf8.h"
#include "foundation/work_apart.h"
#include "markup/common_syntax.h"

namespace quorvel {
namespace {

/// The longest opening that a line start inside a token keeps; past it the token has no such line starts,
/// and is lexed from before it.
constexpr std::size_t kLongestOpening = 256;

bool is_word_letter(char c)
{
    return is_ascii_alpha(c) || c == '_' || !is_ascii(c);
}

CodeToken word_class(const Lang& lang, std::string_view word)
{
    if (word.size() > 1 && word.starts_with(':'))
        return CodeToken::Type;

    const std::string lowered = lang.case_insensitive ? ascii_lower(word) : std::string();
    const std::string_view spelling = lang.case_insensitive ? lowered : word;
    if (lang.keywords.contains(spelling))
        return CodeToken::Keyword;
    const bool capitalized = is_ascii_upper(word.front()) && std::ranges::any_of(word, is_ascii_lower);
    if (lang.types.contains(spelling) || (lang.capitalized_types && capitalized))
        return CodeToken::Type;
    return CodeToken::Plain;
}

/// The size of the number that the text begins with, suffixes and digit separators included.
std::size_t number_size(std::string_view text)
{
    const std::string_view exponent_marks = starts_with_ci(text, "0x") ? "pP" : "eEpP";
    const auto continues = [&](std::size_t at) {
        const char c = text[at];
        if (c == '.')
            return is_ascii_digit(byte_at(text, at + 1));
        if (c == '+' || c == '-')
            return is_one_of(text[at - 1], exponent_marks);
        return is_ascii_alnum(c) || c == '_' || c == '\'';
    };
    std::size_t size = 1;
    while (size < text.size() && continues(size))
        ++size;
    return size;
}

/// The size of "#[...]" or "#![...]", which ends with its line at the latest; 0 for anything else.
std::size_t attribute_size(std::string_view text)
{
    if (!starts_with_any(text, {"#[", "#!["}))
        return 0;
    std::size_t depth = 0;
    std::size_t at = 0;
    for (; at < text.size() && text[at] != '\n'; ++at) {
        if (text[at] == '[')
            ++depth;
        else if (text[at] == ']' && --depth == 0)
            return at + 1;
    }
    return at;
}

/// The "[section]" or "[[table]]" that a line begins with, or nothing.
std::string_view section_header(std::string_view line)
{
    const std::size_t close = line.starts_with('[') ? line.find(']') : std::string_view::npos;
    if (close == std::string_view::npos)
        return {};
    return line.substr(0, close + (byte_at(line, close + 1) == ']' ? 2 : 1));
}

/// The key of a line such as "key = value", "- key: value" or "target: sources", or nothing.
std::string_view leading_key(const Lang& lang, std::string_view line)
{
    if (lang.yaml_items && consume_prefix(line, "- "))
        line = trimmed_left(line, " ");
    if (starts_with_any(line, lang.line_comments))
        return {};

    const std::string_view before = before_any(line, lang.key_separator);
    if (before.size() == line.size() || before.find_first_of("\"'#") != std::string_view::npos)
        return {};
    const std::string_view value = line.substr(before.size() + 1);
    if (lang.yaml_items && !value.empty() && !is_ascii_blank(value.front()))
        return {};

    const std::string_view key = trimmed_right(before, " \t+:?");
    const bool is_make_directive = lang.make_recipes && key.find_first_of("( ") != std::string_view::npos;
    return is_make_directive ? std::string_view() : key;
}

/// One class for each character, from tokens in order.
std::vector<CodeToken> classes_of(std::string_view text, const std::vector<HighlightToken>& tokens)
{
    std::vector<CodeToken> classes;
    classes.reserve(text.size());
    auto token = tokens.begin();
    for (std::size_t at = 0; at < text.size(); utf8_next(text, at)) {
        while (token != tokens.end() && token->end <= at)
            ++token;
        classes.push_back(token != tokens.end() && token->start <= at ? token->cls : CodeToken::Plain);
    }
    return classes;
}

/// One pass over a text. Each `lex_` rule either moves on and answers true, or does nothing.
class Lexer {
public:
    /// `fresh_lines`, when given, gets each line start that no token runs across.
    Lexer(const Lang& lang, std::string_view text, std::vector<std::size_t>* fresh_lines = nullptr)
        : lang_(lang), text_(text), fresh_lines_(fresh_lines)
    {
    }

    /// `lines`, when given, gets each line start inside a token too; with `resumed` the text begins with a
    /// token's opening, from a line start inside it, and its start is no line start of its own.
    Lexer(const Lang& lang, std::string_view text, LexedLines* lines, bool resumed)
        : lang_(lang), text_(text), fresh_lines_(&lines->fresh_lines), inside_(lines), resumed_(resumed)
    {
    }

    /// Finds the line starts alone, keeping no token.
    std::vector<std::size_t> fresh_lines() &&
    {
        std::vector<std::size_t> lines;
        fresh_lines_ = &lines;
        keeps_tokens_ = false;
        std::move(*this).run();
        return lines;
    }

    /// The class of each character, made as the tokens are met where no pass after them can change one.
    std::vector<CodeToken> classes() &&
    {
        std::string_view text = text_;
        if (lang_.json_keys)
            return classes_of(text, std::move(*this).run());
        std::vector<CodeToken> classes;
        classes.reserve(text.size());
        classes_ = &classes;
        keeps_tokens_ = false;
        std::move(*this).run();
        classify_up_to(text.size(), CodeToken::Plain);
        return classes;
    }

    std::vector<HighlightToken> run() &&
    {
        if (!resumed_)
            begin_line();
        while (pos_ < text_.size()) {
            if (text_[pos_] == '\n') {
                // A long source file is read apart, and may be given up meanwhile.
                stop_if_given_up();
                ++pos_;
                begin_line();
            } else if (!lex_token()) {
                ++pos_;
            }
        }
        if (lang_.json_keys)
            mark_json_keys();
        return std::move(tokens_);
    }

private:
    std::string_view rest() const { return text_.substr(pos_); }
    char previous() const { return pos_ > 0 ? text_[pos_ - 1] : '\n'; }

    bool starts_word(char c) const { return is_word_letter(c) || is_one_of(c, lang_.ident_start_chars); }

    bool continues_word(char c) const
    {
        return is_word_letter(c) || is_ascii_digit(c) || is_one_of(c, lang_.ident_chars);
    }

    std::string_view leading_word(std::string_view text) const
    {
        return leading_run(text, [this](char c) { return continues_word(c); });
    }

    /// Gives the next `size` bytes a class and moves past them. False when there are none.
    bool take(std::size_t size, CodeToken cls)
    {
        if (size == 0)
            return false;
        const std::size_t start = std::exchange(pos_, pos_ + size);
        if (inside_ && (cls == CodeToken::Comment || cls == CodeToken::String))
            note_inside_lines(start, cls);
        if (classes_) {
            classify_up_to(start, CodeToken::Plain);
            classify_up_to(pos_, cls);
        }
        if (!keeps_tokens_)
            return true;
        if (!tokens_.empty() && tokens_.back().cls == cls && tokens_.back().end == start)
            tokens_.back().end = pos_;
        else if (cls != CodeToken::Plain)
            tokens_.push_back({start, pos_, cls});
        return true;
    }

    /// Likewise for a stretch of the text that lies ahead; what comes before it is plain.
    bool take(std::string_view ahead, CodeToken cls)
    {
        if (!ahead.empty())
            pos_ = static_cast<std::size_t>(ahead.data() - text_.data());
        return take(ahead.size(), cls);
    }

    /// Gives the characters that begin from the last one classified up to byte `end` the class `cls`.
    void classify_up_to(std::size_t end, CodeToken cls)
    {
        while (classified_ < end) {
            classes_->push_back(cls);
            utf8_next(text_, classified_);
        }
    }

    /// The line starts inside the token from `start` to where the lexer stands, each with its opening.
    void note_inside_lines(std::size_t start, CodeToken cls)
    {
        const std::string_view token = text_.substr(start, pos_ - start);
        std::size_t line_end = token.find('\n');
        if (line_end == std::string_view::npos || line_end + 1 >= token.size())
            return;
        if (cls == CodeToken::Comment && lang_.nested_comments)
            for (const BlockComment& comment : lang_.block_comments)
                if (token.starts_with(comment.opener)) {
                    note_nested_lines(start, token, comment);
                    return;
                }
        // Past the first line a token looks for nothing but its closer, which no line feed is part of.
        if (line_end > kLongestOpening)
            return;
        const std::size_t opening = inside_->openings.size();
        inside_->openings.emplace_back(token.substr(0, line_end));
        for (std::size_t feed = line_end; feed != std::string_view::npos && feed + 1 < token.size();
             feed = token.find('\n', feed + 1))
            inside_->inside_lines.push_back({start + feed + 1, opening});
    }

    /// The same for a comment that counts its openers and closers, as `nested_comment_size` reads them.
    void note_nested_lines(std::size_t start, std::string_view token, const BlockComment& comment)
    {
        std::string_view rest = token.substr(comment.opener.size());
        std::size_t depth = 1;
        std::size_t noted_depth = 0;
        while (depth > 0 && !rest.empty()) {
            if (consume_prefix(rest, comment.opener)) {
                ++depth;
            } else if (consume_prefix(rest, comment.closer)) {
                --depth;
            } else {
                const bool line_feed = rest.front() == '\n';
                rest.remove_prefix(1);
                if (!line_feed || rest.empty() || depth * comment.opener.size() > kLongestOpening)
                    continue;
                if (depth != noted_depth) {
                    std::string opening;
                    for (std::size_t level = 0; level < depth; ++level)
                        opening += comment.opener;
                    inside_->openings.push_back(std::move(opening));
                    noted_depth = depth;
                }
                inside_->inside_lines.push_back(
                    {start + token.size() - rest.size(), inside_->openings.size() - 1});
            }
        }
    }

    void begin_line()
    {
        if (fresh_lines_)
            fresh_lines_->push_back(pos_);
        indent_end_ = pos_ + leading_run(rest(), is_ascii_blank).size();
        if (lang_.key_separator.empty() || (lang_.make_recipes && rest().starts_with('\t')))
            return;
        std::string_view after_indent = text_.substr(indent_end_);
        const std::string_view line = take_line(after_indent);
        if (!lang_.section_headers || !take(section_header(line), CodeToken::Preprocessor))
            take(leading_key(lang_, line), CodeToken::Keyword);
    }

    bool lex_token()
    {
        return take(lexing::comment_size(lang_, rest(), previous()), CodeToken::Comment) ||
               take(lexing::string_size(lang_, rest()), CodeToken::String) || lex_number_sign() ||
               lex_annotation() || lex_number() || lex_word();
    }

    bool lex_number_sign()
    {
        if (text_[pos_] != '#')
            return false;
        if (lang_.preprocessor && pos_ == indent_end_)
            return lex_directive();
        if (lang_.attributes)
            return take(attribute_size(rest()), CodeToken::Preprocessor);

        // The truth values "#t" and "#f" are the only keywords that begin like no word.
        const std::string_view word = leading_word(rest().substr(0, 3));
        return lang_.keywords.contains(word) && take(word, CodeToken::Keyword);
    }

    bool lex_directive()
    {
        const std::size_t blanks = leading_run(rest().substr(1), is_ascii_blank).size();
        const std::string_view name = leading_word(rest().substr(1 + blanks));
        take(1 + blanks + name.size(), CodeToken::Preprocessor);

        if (is_one_of(name, {"include", "import", "include_next"})) {
            const std::string_view header = trimmed_left(before_any(rest(), "\n"));
            if (header.starts_with('<') && contains(header, '>'))
                take(header.substr(0, header.find('>') + 1), CodeToken::String);
        }
        return true;
    }

    bool lex_annotation()
    {
        if (!lang_.annotations || text_[pos_] != '@' || continues_word(previous()))
            return false;
        const std::string_view text = rest();
        std::size_t size = 0;
        while (byte_at(text, size) == (size == 0 ? '@' : '.') && starts_word(byte_at(text, size + 1)))
            size += 1 + leading_word(text.substr(size + 1)).size();
        return take(size, CodeToken::Preprocessor);
    }

    bool lex_number()
    {
        const std::string_view text = rest();
        if (!is_ascii_digit(byte_at(text, text.starts_with('.') ? 1 : 0)) || continues_word(previous()))
            return false;
        const std::size_t size = number_size(text);
        const std::size_t tail = lang_.digit_led_words ? leading_word(text.substr(size)).size() : 0;
        return take(size + tail, tail == 0 ? CodeToken::Number : CodeToken::Plain);
    }

    bool lex_word()
    {
        if (!starts_word(text_[pos_]))
            return false;
        const std::string_view word = leading_word(rest());
        return take(lexing::prefixed_string_size(lang_, rest(), word.size()), CodeToken::String) ||
               take(word, word_class(lang_, word));
    }

    void mark_json_keys()
    {
        for (HighlightToken& token : tokens_)
            if (token.cls == CodeToken::String && trimmed_left(text_.substr(token.end)).starts_with(':'))
                token.cls = CodeToken::Keyword;
    }

    const Lang& lang_;
    std::string_view text_;
    std::size_t pos_ = 0;
    /// The first non-blank byte of the last line that began outside a token.
    std::size_t indent_end_ = 0;
    std::vector<HighlightToken> tokens_;
    std::vector<std::size_t>* fresh_lines_;
    bool keeps_tokens_ = true;
    std::vector<CodeToken>* classes_ = nullptr;
    /// The bytes before this have their characters' classes.
    std::size_t classified_ = 0;
    LexedLines* inside_ = nullptr;
    bool resumed_ = false;
};

}  // namespace

std::vector<HighlightToken> highlight_code(std::string_view lang, std::string_view text)
{
    const Lang* language = find_lang(lang);
    return language ? Lexer(*language, text).run() : std::vector<HighlightToken>();
}

std::vector<CodeToken> code_token_classes(std::string_view lang, std::string_view text)
{
    const Lang* language = find_lang(lang);
    return language ? Lexer(*language, text).classes() : std::vector<CodeToken>();
}

std::optional<std::vector<std::size_t>> fresh_line_starts(std::string_view lang, std::string_view text)
{
    const Lang* language = find_lang(lang);
    if (!language)
        return std::nullopt;
    return Lexer(*language, text).fresh_lines();
}

LexedLines lex_lines(std::string_view lang, std::string_view text, std::string_view opening)
{
    const Lang* language = find_lang(lang);
    if (!language)
        return {};
    LexedLines lexed;
    if (opening.empty()) {
        lexed.classes = Lexer(*language, text, &lexed, false).classes();
        return lexed;
    }
    const std::string resumed = concat({opening, "\n", text});
    lexed.classes = Lexer(*language, resumed, &lexed, true).classes();
    // What the opening and its line feed gave is left out, and the rest told from the start of `text`.
    const std::size_t skipped = opening.size() + 1;
    lexed.classes.erase(lexed.classes.begin(),
                        lexed.classes.begin() + static_cast<std::ptrdiff_t>(utf8_length(opening) + 1));
    std::erase_if(lexed.fresh_lines, [&](std::size_t at) { return at < skipped; });
    for (std::size_t& at : lexed.fresh_lines)
        at -= skipped;
    std::erase_if(lexed.inside_lines, [&](const InsideLine& line) { return line.at < skipped; });
    for (InsideLine& line : lexed.inside_lines)
        line.at -= skipped;
    return lexed;
}

}  // namespace quorvel
