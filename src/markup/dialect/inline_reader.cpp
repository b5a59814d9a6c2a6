#include "markup/dialect/inline_reader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "document/kinds.h"
#include "document/node_building.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "foundation/work_apart.h"
#include "markup/common_syntax.h"
#include "markup/dialect/inline_scanner.h"
#include "markup/forward_search.h"

namespace quorvel {
namespace {

constexpr std::size_t npos = std::string_view::npos;

/// Text nested deeper than this in emphasis and links is left as it is written.
constexpr int kMaxInlineDepth = 16;

constexpr std::string_view kEscapable = "!#$()*+-.<>[\\]^_`{|}~";

constexpr std::array<bool, 256> kMayOpenConstruct = [] {
    std::array<bool, 256> table{};
    for (const char c : std::string_view("\\$*~_[!`<hH"))
        table[static_cast<unsigned char>(c)] = true;
    return table;
}();

/// Whether the backslash at `at` escapes the next byte.
bool is_escape(std::string_view text, std::size_t at)
{
    if (byte_at(text, at + 1) != ':')
        return is_one_of(byte_at(text, at + 1), kEscapable);
    // A colon needs its backslash only where it would open a block, a definition or a footnote.
    return at == 0 || is_one_of(text[at - 1], "\n]") || text.substr(at + 1).starts_with(":::");
}

bool closes_inline_math(std::string_view text, std::size_t at)
{
    return !is_ascii_space(text[at - 1]) && !is_ascii_digit(byte_at(text, at + 1)) && is_unescaped(text, at);
}

bool ends_bare_address(char c)
{
    return static_cast<unsigned char>(c) <= ' ' || is_one_of(c, "\"'()<>[]`{}");
}

/// The address at the start of the text, with its escapes resolved and without trailing punctuation.
/// Answers how many bytes of the text it covers.
std::size_t scan_bare_address(std::string_view text, std::string& address)
{
    std::size_t covered = 0;
    std::size_t kept = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\\' && is_escape(text, at))
            ++at;
        if (ends_bare_address(text[at]))
            break;
        address += text[at];
        if (!is_one_of(text[at], "!,.:;?")) {
            covered = at + 1;
            kept = address.size();
        }
    }
    address.resize(kept);
    return covered;
}

/// Reads "rel=… datetime=…" into the span. False, with the span untouched, unless it names one of them.
bool read_span_attributes(std::string_view list, InlineSpan& span)
{
    std::optional<std::string> rel;
    std::optional<std::string_view> datetime;
    bool follows_rel = false;
    while (!(list = trimmed_left(list, " ")).empty()) {
        const std::string_view word = take_while(list, [](char c) { return c != ' ' && c != '='; });
        if (!consume_prefix(list, "=")) {
            if (follows_rel)
                rel->append(" ").append(word);
            continue;
        }
        const bool quoted = consume_prefix(list, "\"");
        if (quoted && !contains(list, '"'))
            return false;
        const std::string_view value = take_until(list, quoted ? '"' : ' ');
        follows_rel = word == "rel";
        if (follows_rel)
            rel = value;
        else if (word == "datetime")
            datetime = value;
    }
    if (!rel && !datetime)
        return false;
    span.set_rel(rel.value_or(""));
    span.set_datetime(datetime.value_or(""));
    return true;
}

/// A size in pixels from an image's braces; 0 when it is missing or a percentage.
int image_size(std::string_view braces, std::string_view key)
{
    const auto halves = split_once(braces, key);
    if (!halves)
        return 0;
    const std::string_view value = before_any(halves->after, " ");
    return contains(value, '%') ? 0 : leading_int(value);
}

/// The address of an image without the title that may follow it.
std::string_view without_title(std::string_view address)
{
    if (address.starts_with('<') && contains(address, '>'))
        return before_any(address.substr(1), ">");
    return before_any(address, " ");
}

/// Reads one text. Each `read_` function looks at the current position, and either takes a whole construct
/// and answers true or changes nothing.
class InlineReader {
public:
    InlineReader(std::string_view text, std::vector<InlineSpan>& spans, int depth)
        : text_(text), spans_(spans), depth_(depth)
    {
    }

    void read()
    {
        while (at_ < text_.size()) {
            const bool may_open = kMayOpenConstruct[static_cast<unsigned char>(text_[at_])];
            if (!may_open || depth_ > kMaxInlineDepth || !read_construct())
                ++at_;
            else
                // A paragraph of a million formulas or links is read apart, and may be given up meanwhile.
                stop_if_given_up();
        }
        finish_plain_text(at_);
    }

private:
    struct Image {
        InlineSpan span;
        std::size_t end = 0;
    };

    bool read_construct()
    {
        switch (text_[at_]) {
        case '\\': return read_escape();
        case '$': return peek(1) == '$' ? read_display_math() : read_inline_math();
        case '*': return read_starred("**", InlineKind::Strong) || read_starred("*", InlineKind::Em);
        case '~': return read_strike();
        case '_': return read_underscored();
        case '[': return read_footnote_ref() || read_linked_image() || read_bracketed();
        case '!': return read_image();
        case '`': return read_code();
        case '<': return read_angle_link();
        default: return read_bare_address();
        }
    }

    char peek(std::size_t ahead) const { return byte_at(text_, at_ + ahead); }
    std::string_view rest() const { return text_.substr(at_); }

    /// Appends the plain text that precedes the construct at hand, and goes on at `end`.
    void finish_plain_text(std::size_t end)
    {
        // Plain text without escapes goes into its run straight from the source, with no string between
        // them: a paragraph of many megabytes would otherwise be held three times at once.
        const std::string_view plain = between(text_, plain_from_, at_);
        if (!unescaped_.empty()) {
            unescaped_ += plain;
            spans_.push_back({.text = std::exchange(unescaped_, {})});
        } else if (!plain.empty()) {
            spans_.push_back({.text = plain});
        }
        plain_from_ = at_ = end;
    }

    bool take(InlineSpan span, std::size_t end)
    {
        finish_plain_text(end);
        spans_.push_back(std::move(span));
        return true;
    }

    /// Reads the content of the construct that ends at `end`, and answers the runs it gave.
    std::span<InlineSpan> take_nested(std::string_view content, std::size_t end)
    {
        finish_plain_text(end);
        const std::size_t first = spans_.size();
        InlineReader(content, spans_, depth_ + 1).read();
        return std::span(spans_).subspan(first);
    }

    bool take_styled(std::string_view delimiter, std::size_t closer, InlineKind kind)
    {
        if (closer == npos)
            return false;
        const std::string_view content = between(text_, at_ + delimiter.size(), closer);
        for (InlineSpan& span : take_nested(content, closer + delimiter.size())) {
            if (span.kind == InlineKind::Text)
                span.kind = kind;
            else if (span.kind != kind)
                span.marks |= implied_mark(kind);
        }
        return true;
    }

    /// Appends a copy of `link` for every run of its text.
    bool take_link(InlineSpan link, std::string_view text, std::size_t end)
    {
        if (text.find_first_of("*_~`\\") == npos) {
            link.text = text;
            return take(std::move(link), end);
        }
        for (InlineSpan& span : take_nested(text, end)) {
            InlineSpan run = link;
            run.marks = effective_marks(span);
            run.text = std::move(span.text);
            span = std::move(run);
        }
        return true;
    }

    bool take_math(std::string_view delimiter, std::size_t closer)
    {
        if (closer == npos)
            return false;
        const std::string_view tex = trimmed(between(text_, at_ + delimiter.size(), closer));
        return !tex.empty() && take(inline_math(tex, delimiter == "$$"), closer + delimiter.size());
    }

    bool read_escape()
    {
        if (!is_escape(text_, at_))
            return false;
        unescaped_ += between(text_, plain_from_, at_);
        plain_from_ = at_ + 1;
        at_ += 2;
        return true;
    }

    bool read_display_math() { return take_math("$$", display_math_closers_.find(at_ + 2)); }

    bool read_inline_math()
    {
        return !is_ascii_space(peek(1)) && take_math("$", inline_math_closers_.find(at_ + 1));
    }

    bool read_starred(std::string_view stars, InlineKind kind)
    {
        if (!rest().starts_with(stars) || (kind == InlineKind::Em && is_xml_space(peek(1))))
            return false;
        return take_styled(stars, stars_.find_star_closer(at_ + stars.size(), stars.size()), kind);
    }

    bool read_strike()
    {
        return peek(1) == '~' && take_styled("~~", strike_closers_.find(at_ + 2), InlineKind::Strike);
    }

    bool read_underscored()
    {
        if (at_ > 0 && !is_one_of(text_[at_ - 1], "\t\n (["))
            return false;
        const std::size_t closer = text_.find('_', at_ + 1);
        if (closer == npos || closer == at_ + 1)
            return false;
        const bool ends_word = closer + 1 == text_.size() || is_one_of(text_[closer + 1], "\t\n !),.:;?]");
        return ends_word && take_styled("_", closer, InlineKind::Em);
    }

    bool read_footnote_ref()
    {
        if (peek(1) != '^')
            return false;
        const std::string_view label = before_any(rest().substr(2), "[] \t\n");
        if (label.empty() || peek(2 + label.size()) != ']')
            return false;
        return take({.kind = InlineKind::FootnoteRef,
                     .text = std::string(label),
                     .attributes = SpanAttributes{.href = label}},
                    at_ + label.size() + 3);
    }

    bool read_linked_image()
    {
        std::optional<Image> image = scan_image(at_ + 1);
        const auto link = image ? addresses_.read(image->end) : std::nullopt;
        if (!link)
            return false;
        image->span.set_href(link->text);
        return take(std::move(image->span), link->end);
    }

    /// A link, a citation, or text with attributes.
    bool read_bracketed()
    {
        const std::size_t close = brackets_.closer(at_);
        if (close == npos)
            return false;
        const std::string_view text = between(text_, at_ + 1, close);

        const auto address = addresses_.read(close);
        if (!address) {
            InlineSpan span;
            const std::size_t end = holds_no_bracket(text) ? scan_attributes(close + 1, span) : npos;
            return end != npos && take_link(std::move(span), text, end);
        }
        if (const auto key = strip_prefix(address->text, "cite:"))
            return take({.kind = InlineKind::Cite,
                         .text = std::string(text),
                         .attributes = SpanAttributes{.href = *key}},
                        address->end);

        InlineSpan link = inline_link({}, address->text);
        const std::size_t end = scan_attributes(address->end, link);
        return take_link(std::move(link), text, end == npos ? address->end : end);
    }

    static bool holds_no_bracket(std::string_view text)
    {
        return !text.empty() && ForwardSearch(text, "[", is_unescaped).find(0) == npos;
    }

    bool read_image()
    {
        std::optional<Image> image = scan_image(at_);
        return image && take(std::move(image->span), image->end);
    }

    bool read_code()
    {
        const std::size_t length = run_length(rest(), '`');
        const std::size_t closer = code_.closer(at_, length);
        if (closer == npos) {
            at_ += length;  // No shorter end of the run may open a span either.
            return true;
        }
        std::string_view code = between(text_, at_ + length, closer);
        // A blank at each end keeps backticks in the code apart from those around it.
        if (code.starts_with(' ') && code.ends_with(' ') && length > 1 && contains(code, '`'))
            code = between(code, 1, code.size() - 1);
        return take({.kind = InlineKind::Code, .text = std::string(code)}, closer + length);
    }

    bool read_angle_link()
    {
        if (!starts_with_any(rest().substr(1), {"http://", "https://", "mailto:"}))
            return false;
        const std::size_t close = closing_angles_.find(at_);
        if (close == npos)
            return false;
        const std::string_view address = between(text_, at_ + 1, close);
        return take(inline_link(address, address), close + 1);
    }

    bool read_bare_address()
    {
        if (ascii_lower(peek(1)) != 't' ||
            !starts_with_any(rest(), {"https://", "http://", "HTTPS://", "HTTP://"}))
            return false;
        std::string address;
        const std::size_t covered = scan_bare_address(rest(), address);
        const std::size_t scheme_length = address.find("//") + 2;
        return address.size() > scheme_length && take(inline_link(address, address), at_ + covered);
    }

    std::optional<Image> scan_image(std::size_t at)
    {
        if (!text_.substr(at).starts_with("!["))
            return std::nullopt;
        const std::size_t alt_end = alt_ends_.find(at + 2);
        const auto address = alt_end == blank_address_ ? std::nullopt : addresses_.read(alt_end);
        if (!address)
            return std::nullopt;
        if (!address->wrapped && is_blank(address->text)) {
            blank_address_ = alt_end;
            return std::nullopt;
        }

        std::string_view braces = braces_at(address->end);
        if (equals_signs_.find(address->end) - address->end >= braces.size())
            braces = {};
        const std::string_view sizes = trimmed(braces, "{}");
        return Image{inline_image(address->wrapped ? address->text : without_title(trimmed(address->text)),
                                  between(text_, at + 2, alt_end), image_size(sizes, "width="),
                                  image_size(sizes, "height=")),
                     address->end + braces.size()};
    }

    /// The text from a "{" at `at` to the first "}", with both; empty when there is none.
    std::string_view braces_at(std::size_t at)
    {
        const std::size_t close = byte_at(text_, at) == '{' ? closing_braces_.find(at) : npos;
        return close == npos ? std::string_view() : between(text_, at, close + 1);
    }

    /// Reads an attribute list at `at` into the span, and answers the position after it.
    std::size_t scan_attributes(std::size_t at, InlineSpan& span)
    {
        const std::string_view braces = braces_at(at);
        if (braces.empty())
            return npos;
        const std::string_view list = between(braces, 1, braces.size() - 1);
        const std::size_t end = at + braces.size();
        // Of the lists that share their "}" with one that failed, only the innermost is worth reading.
        if (end == failed_attributes_end_ && contains(list, '{'))
            return npos;
        if (read_span_attributes(list, span))
            return end;
        failed_attributes_end_ = end;
        return npos;
    }

    std::string_view text_;
    std::vector<InlineSpan>& spans_;
    int depth_;
    std::size_t at_ = 0;

    /// The plain text since the last run is `unescaped_` and then the bytes from `plain_from_` on.
    std::string unescaped_;
    std::size_t plain_from_ = 0;

    BracketPairs brackets_{text_, BracketPairs::Kind::Square};
    AddressScanner addresses_{text_};
    CodeScanner code_{text_};
    StarScanner stars_{text_, code_};
    ForwardSearch display_math_closers_{text_, "$$", is_unescaped};
    ForwardSearch inline_math_closers_{text_, "$", closes_inline_math};
    ForwardSearch strike_closers_{text_, "~~", is_unescaped};
    ForwardSearch alt_ends_{text_, "]("};
    ForwardSearch closing_angles_{text_, ">"};
    ForwardSearch closing_braces_{text_, "}"};
    ForwardSearch equals_signs_{text_, "="};
    std::size_t blank_address_ = npos;
    std::size_t failed_attributes_end_ = npos;
};

}  // namespace

void parse_inlines(std::string_view text, std::vector<InlineSpan>& spans)
{
    // Most short texts, such as the cells of a long table, hold nothing that could open a construct.
    const auto may_open = [](char c) { return kMayOpenConstruct[static_cast<unsigned char>(c)]; };
    if (std::ranges::none_of(text, may_open)) {
        if (!text.empty())
            spans.push_back({.text = std::string(text)});
        return;
    }
    InlineReader(text, spans, 0).read();
}

}  // namespace quorvel
