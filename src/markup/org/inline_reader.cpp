#include "markup/org/inline_reader.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

#include "document/node_building.h"
#include "foundation/text.h"
#include "foundation/work_apart.h"
#include "markup/common_syntax.h"
#include "markup/forward_search.h"
#include "markup/org/line_guard.h"

namespace quorvel {
namespace {

constexpr std::size_t npos = std::string_view::npos;

/// The words that open inline source code and calls in Org's own readers, as in "src_python{1}" or
/// "call_name()". Where one begins a word, a guard stands before its "_".
constexpr std::string_view kInlineCodeWords[] = {"src", "call"};

/// Whether the byte may be part of a word: a letter, a digit, or a byte of a character beyond ASCII.
bool is_word_byte(char c)
{
    return is_ascii_alnum(c) || !is_ascii(c);
}

/// The kind of run that an emphasis marker makes; `Text` for any other byte.
InlineKind marker_kind(char marker)
{
    switch (marker) {
    case '*': return InlineKind::Strong;
    case '/': return InlineKind::Em;
    case '+': return InlineKind::Strike;
    case '=':
    case '~': return InlineKind::Code;
    default: return InlineKind::Text;
    }
}

bool closes_inline_math(std::string_view text, std::size_t at)
{
    return !is_ascii_blank(text[at - 1]) && !is_ascii_digit(byte_at(text, at + 1));
}

/// Whether the target opens with a scheme, as "mailto:", "hn:" or "wikipedia:Hypertext" do. A colon
/// followed by a blank ends a phrase instead, as in a heading named "Note: later".
bool has_scheme(std::string_view target)
{
    const std::size_t colon = target.find(':');
    if (colon == npos || colon == 0 || !is_ascii_alpha(target[0]) ||
        is_ascii_blank(byte_at(target, colon + 1)))
        return false;
    return consists_of(target.substr(0, colon),
                       [](char c) { return is_ascii_alnum(c) || c == '+' || c == '-' || c == '.'; });
}

/// A target that is neither an address nor a path names a heading of the same document.
std::string link_href(std::string_view target)
{
    const bool is_bare_word = !target.empty() && !target.starts_with('#') &&
                              target.find_first_of("./") == npos && !has_scheme(target);
    return concat({is_bare_word ? "#" : "", target});
}

/// The relative path that a target names after "file:". Org's own readers need that scheme to take a
/// relative path for a file rather than for a heading's name; this reader drops it where the link has a
/// description, as the writer gives every link that it writes so.
std::optional<std::string_view> relative_file(std::string_view target)
{
    const auto rest = strip_prefix_ci(target, "file:");
    if (!rest || rest->empty() || rest->starts_with('/') || rest->starts_with("~/"))
        return std::nullopt;
    return rest;
}

std::string described_link_href(std::string_view target)
{
    const std::optional<std::string_view> file = relative_file(target);
    return file ? std::string(*file) : link_href(target);
}

/// Whether Org's own readers take the target for a file, an address or a name in the document as it
/// stands, and this reader too.
bool reads_as_written(std::string_view target)
{
    if (target.empty() || target.starts_with('#') || starts_with_any(target, {"/", "./", "../", "~/"}))
        return true;
    return starts_with_ci(target, "file:") ? !relative_file(target) : has_scheme(target);
}

/// Whether the bracket stands after an even run of backslashes, and so is no escaped character of a target.
bool is_unescaped(std::string_view text, std::size_t at)
{
    std::size_t run = 0;
    while (run < at && text[at - 1 - run] == '\\')
        ++run;
    return run % 2 == 0;
}

/// A link's target without Org's escapes: a run of backslashes before a bracket, or at the end, stands for
/// half as many.
std::string unescaped_target(std::string_view target)
{
    std::string out;
    std::size_t run = 0;
    for (const char c : target) {
        if (c == '\\') {
            ++run;
            continue;
        }
        out.append(c == '[' || c == ']' ? run / 2 : run, '\\');
        run = 0;
        out += c;
    }
    out.append(run / 2, '\\');
    return out;
}

/// The parts of a link between its "[[" and "]]".
struct LinkParts {
    std::string target;
    std::optional<std::string_view> description;  ///< None where the target shows as itself.
    std::size_t end = 0;                          ///< Just behind the closing "]]".
};

/// Reads one text. Each `read_` function looks at the current position, and either takes a whole construct
/// and answers true or changes nothing.
class OrgInlineReader {
public:
    OrgInlineReader(Node& node, std::string_view text) : node_(node), text_(text) {}

    void read()
    {
        while (at_ < text_.size()) {
            if (!read_guarded() && !skip_inline_code_guard() && !read_joined() && !read_math() &&
                !read_footnote_ref() && !read_link() && !read_emphasis())
                take_plain_run();
            // A paragraph of a million links is read apart, and may be given up meanwhile.
            stop_if_given_up();
        }
    }

private:
    std::string_view rest() const { return text_.substr(at_); }

    /// The length of the guard behind the opener at `at`, or 0. Files written before guard a "$" with a
    /// zero-width space, as they do every other opener.
    std::size_t guard_length(std::size_t at) const
    {
        const char c = text_[at];
        const std::string_view after = text_.substr(at + 1);
        if (!is_one_of(c, kOrgOpeners) && !is_one_of(c, kOrgForeignOpeners))
            return 0;
        for (const std::string_view guard : {org_guard_after(c), kOrgGuard})
            if (after.starts_with(guard))
                return guard.size();
        return 0;
    }

    /// A marker and a guard open emphasis whose text begins with that marker when the same marker follows,
    /// each one guarded but the last. Markers typed in a row are each guarded, the last one too.
    bool is_guarded_opener(std::size_t at) const
    {
        std::size_t guard = guard_length(at);
        if (guard == 0)
            return false;
        if (marker_kind(text_[at]) == InlineKind::Text)
            return true;
        std::size_t next = at;
        do {
            next += 1 + guard;
            guard = byte_at(text_, next) == text_[at] ? guard_length(next) : 0;
        } while (guard > 0);
        return byte_at(text_, next) != text_[at];
    }

    /// A guard between a word such as "src" and its "_".
    bool is_inline_code_guard(std::size_t at) const
    {
        return text_.substr(at).starts_with(kOrgGuard) && byte_at(text_, at + kOrgGuard.size()) == '_' &&
               ends_with_org_inline_code_word(text_.substr(0, at));
    }

    bool is_joined_marker(std::size_t at) const
    {
        return text_.substr(at).starts_with(kOrgJoiner) &&
               marker_kind(byte_at(text_, at + kOrgJoiner.size())) != InlineKind::Text;
    }

    /// An opener with a guard after it is a character like any other.
    bool read_guarded()
    {
        return is_guarded_opener(at_) &&
               take(InlineKind::Text, rest().substr(0, 1), {}, at_ + 1 + guard_length(at_));
    }

    bool skip_inline_code_guard()
    {
        if (!is_inline_code_guard(at_))
            return false;
        at_ += kOrgGuard.size();
        return true;
    }

    /// A joiner lets the marker after it open, whatever stands before; the joiner itself is no text.
    bool read_joined()
    {
        if (!is_joined_marker(at_))
            return false;
        const std::size_t joiner = at_;
        at_ += kOrgJoiner.size();
        if (take_emphasis())
            return true;
        at_ = joiner;
        return false;
    }

    bool take(InlineKind kind, std::string_view text, std::string_view href, std::size_t end)
    {
        if (!text.empty() || !href.empty())
            node_.spans.push_back(
                {.kind = kind, .text = std::string(text), .attributes = SpanAttributes{.href = href}});
        at_ = end;
        return true;
    }

    /// The opener is at the current position, and the closer is as long.
    bool take_math(std::string_view opener, ForwardSearch& closers)
    {
        const std::size_t closer = closers.find(at_ + opener.size());
        if (closer == npos)
            return false;
        const std::string_view tex = trimmed(between(text_, at_ + opener.size(), closer), kOrgSpaces);
        if (tex.empty())
            return false;
        node_.spans.push_back(inline_math(tex, opener == "\\[" || opener == "$$"));
        at_ = closer + opener.size();
        return true;
    }

    bool read_math()
    {
        const std::string_view opener = rest().substr(0, 2);
        if (opener == "\\(")
            return take_math(opener, round_closers_);
        if (opener == "\\[")
            return take_math(opener, square_closers_);
        if (opener == "$$")
            return take_math(opener, double_dollars_);
        return opener.front() == '$' && !is_ascii_blank(opener.back()) && take_math("$", single_dollars_);
    }

    bool read_footnote_ref()
    {
        std::string_view after = rest();
        const auto label = take_org_footnote_label(after);
        return label && take(InlineKind::FootnoteRef, *label, *label, text_.size() - after.size());
    }

    bool read_link()
    {
        if (!rest().starts_with("[["))
            return false;
        std::optional<LinkParts> link = escaped_link(at_ + 2);
        if (!link)
            link = unescaped_link(at_ + 2);
        if (!link)
            return false;
        const std::string text =
            link->description ? without_org_description_guards(*link->description) : link->target;
        const std::string href =
            link->description ? described_link_href(link->target) : link_href(link->target);
        return take(InlineKind::Link, text, href, link->end);
    }

    /// A link as Org writes it: a backslash before each bracket of its target, so that the first bracket
    /// without one ends the target, and must close the link or open its description.
    std::optional<LinkParts> escaped_link(std::size_t start)
    {
        const std::size_t target_end = unescaped_closers_.find(start);
        if (target_end == npos)
            return std::nullopt;
        const std::string_view target = between(text_, start, target_end);
        switch (byte_at(text_, target_end + 1)) {
        case ']': return LinkParts{.target = unescaped_target(target), .end = target_end + 2};
        case '[':
            if (const std::size_t close = link_closers_.find(target_end + 2); close != npos)
                return LinkParts{unescaped_target(target), between(text_, target_end + 2, close), close + 2};
            return std::nullopt;
        default: return std::nullopt;
        }
    }

    /// A link that does not read with escapes, as one whose target ends in a backslash written without
    /// them: the first "]]" closes it, and its first "][" ends its target.
    std::optional<LinkParts> unescaped_link(std::size_t start)
    {
        const std::size_t close = link_closers_.find(start);
        if (close == npos)
            return std::nullopt;
        const std::string_view inner = between(text_, start, close);
        const auto [target, description] = split_once(inner, "][").value_or(TextHalves{inner, inner});
        return LinkParts{std::string(target), description, close + 2};
    }

    bool read_emphasis() { return (at_ == 0 || org_emphasis_may_follow(text_[at_ - 1])) && take_emphasis(); }

    bool is_guarded_marker(std::size_t at) const
    {
        return at >= kOrgGuard.size() && text_.substr(at - kOrgGuard.size(), kOrgGuard.size()) == kOrgGuard;
    }

    /// The marker at the current position opens, and the first like it that no guard stands before closes.
    bool take_emphasis()
    {
        const char marker = text_[at_];
        const InlineKind kind = marker_kind(marker);
        const char first = byte_at(text_, at_ + 1);
        if (kind == InlineKind::Text || is_ascii_blank(first) || first == marker || is_guarded_opener(at_))
            return false;
        std::size_t closer = text_.find(marker, at_ + 1);
        while (closer != npos && is_guarded_marker(closer))
            closer = text_.find(marker, closer + 1);
        if (closer == npos || is_ascii_blank(text_[closer - 1]))
            return false;
        const std::string text =
            replace_all(between(text_, at_ + 1, closer), concat({kOrgGuard, std::string_view(&marker, 1)}),
                        std::string_view(&marker, 1));
        return take(kind, text, {}, closer + 1);
    }

    bool may_open_construct(std::size_t at) const
    {
        if (is_joined_marker(at) || is_inline_code_guard(at))
            return true;
        switch (text_[at]) {
        case '$': return true;
        case '[': return starts_with_any(text_.substr(at), {"[[", "[fn:"}) || is_guarded_opener(at);
        case '\\': return is_one_of(byte_at(text_, at + 1), "([") || is_guarded_opener(at);
        default:
            return (marker_kind(text_[at]) != InlineKind::Text &&
                    org_emphasis_is_sought_after(text_[at - 1])) ||
                   is_guarded_opener(at);
        }
    }

    void take_plain_run()
    {
        std::size_t end = at_ + 1;
        while (end < text_.size() && !may_open_construct(end))
            ++end;
        take(InlineKind::Text, between(text_, at_, end), {}, end);
    }

    Node& node_;
    std::string_view text_;
    std::size_t at_ = 0;
    ForwardSearch round_closers_{text_, "\\)"};
    ForwardSearch square_closers_{text_, "\\]"};
    ForwardSearch double_dollars_{text_, "$$"};
    ForwardSearch single_dollars_{text_, "$", closes_inline_math};
    ForwardSearch link_closers_{text_, "]]"};
    ForwardSearch unescaped_closers_{text_, "]", is_unescaped};
};

}  // namespace

void parse_org_inlines(Node& node, std::string_view text)
{
    OrgInlineReader(node, text).read();
}

std::string org_link_target(std::string_view href)
{
    return concat({reads_as_written(href) ? "" : "file:", href});
}

bool ends_with_org_inline_code_word(std::string_view text)
{
    return std::ranges::any_of(kInlineCodeWords, [&](std::string_view word) {
        return text.ends_with(word) &&
               (text.size() == word.size() || !is_word_byte(text[text.size() - word.size() - 1]));
    });
}

std::optional<std::string_view> take_org_footnote_label(std::string_view& text)
{
    std::string_view rest = text;
    if (!consume_prefix(rest, "[fn:"))
        return std::nullopt;
    const std::string_view label = take_while(rest, [](char c) { return !is_one_of(c, "[]: \t"); });
    if (label.empty() || !consume_prefix(rest, "]"))
        return std::nullopt;
    text = rest;
    return label;
}

}  // namespace quorvel
