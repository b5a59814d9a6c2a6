#include "markup/org/inline_writer.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "document/metadata_record.h"
#include "document/node_building.h"
#include "document/text_queries.h"
#include "foundation/text.h"
#include "markup/common_syntax.h"
#include "markup/org/inline_reader.h"
#include "markup/org/line_guard.h"

namespace quorvel {
namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::string_view kWhitespace = " \t\r\n";

/// A link's target with Org's escapes: a backslash before each bracket, and each run of backslashes that
/// stands before a bracket or at the end doubled, so that no bracket in it ends the link.
std::string escaped_target(std::string_view target)
{
    std::string out;
    std::size_t run = 0;
    for (const char c : target) {
        if (c == '[' || c == ']')
            out.append(run + 1, '\\');
        run = c == '\\' ? run + 1 : 0;
        out += c;
    }
    out.append(run, '\\');
    return out;
}

std::string org_link(std::string_view href, std::string_view description)
{
    const std::string target = org_link_target(href);
    if (target == href && (description.empty() || description == href))
        return concat({"[[", escaped_target(target), "]]"});
    const std::string_view shown = description.empty() ? href : description;
    return concat({"[[", escaped_target(target), "][", guard_org_description(shown), "]]"});
}

std::string org_image_target(std::string_view src)
{
    return concat({contains(src, "://") || starts_with_ci(src, "file:") ? "" : "file:", src});
}

/// A picture, which links to `href` unless that is empty.
std::string org_image(std::string_view src, std::string_view href)
{
    const std::string picture = org_image_target(src);
    if (href.empty())
        return concat({"[[", escaped_target(picture), "]]"});
    return concat({"[[", escaped_target(org_link_target(href)), "][", guard_org_description(picture), "]]"});
}

/// The marker of a run that Org writes as emphasis; 0 for any other run.
char emphasis_marker(const InlineSpan& span)
{
    switch (span.kind) {
    case InlineKind::Em: return '/';
    case InlineKind::Strong: return '*';
    case InlineKind::Strike: return '+';
    // Code that holds "=" reads more easily marked with the other code marker.
    case InlineKind::Code: return contains(span.text, '=') && !contains(span.text, '~') ? '~' : '=';
    default: return 0;
    }
}

/// The text of a link, a reference, a picture or a formula; none for a run of text.
std::optional<std::string> construct(const InlineSpan& span)
{
    switch (span.kind) {
    case InlineKind::Link: return org_link(span.href(), span.text);
    case InlineKind::Cite:
        return org_link(concat({span.href().starts_with('#') ? "" : "#", span.href()}), span.text);
    case InlineKind::FootnoteRef: return concat({"[fn:", span.href(), "]"});
    case InlineKind::Image: return org_image(span.src(), span.href());
    case InlineKind::Math:
        return span.display ? concat({"\\[", span.src(), "\\]"}) : concat({"\\(", span.src(), "\\)"});
    default: return std::nullopt;
    }
}

/// A stretch of the text: typed characters, emphasis, or a construct that is written as it is.
struct Piece {
    enum class Kind : std::uint8_t { Typed, Emphasis, Construct };

    Kind kind = Kind::Typed;
    std::string text;
    char marker = 0;
};

/// The runs as pieces, the blanks at the ends of emphasis moved out among the typed characters, since a
/// marker next to a blank does not open or close.
std::vector<Piece> pieces_of(NodeView node)
{
    std::vector<Piece> pieces;
    const auto add_typed = [&](std::string_view text) {
        if (text.empty())
            return;
        if (pieces.empty() || pieces.back().kind != Piece::Kind::Typed)
            pieces.push_back({});
        pieces.back().text += text;
    };
    for (const InlineSpan& span : node.spans) {
        const std::string_view text = span.text;
        if (std::optional<std::string> written = construct(span)) {
            pieces.push_back({.kind = Piece::Kind::Construct, .text = std::move(*written)});
        } else if (const char marker = emphasis_marker(span); marker && !is_blank(text, kWhitespace)) {
            const std::size_t first = text.find_first_not_of(kWhitespace);
            const std::size_t end = text.find_last_not_of(kWhitespace) + 1;
            add_typed(text.substr(0, first));
            pieces.push_back({Piece::Kind::Emphasis, std::string(text.substr(first, end - first)), marker});
            add_typed(text.substr(end));
        } else {
            add_typed(text);
        }
    }
    return pieces;
}

/// Puts the pieces together as the reader will take them apart.
class GuardedText {
public:
    explicit GuardedText(OrgLineFeeds line_feeds) : line_feeds_(line_feeds) {}

    void write(const std::vector<Piece>& pieces)
    {
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const Piece& piece = pieces[i];
            switch (piece.kind) {
            case Piece::Kind::Typed:
                write_typed(piece.text, i + 1 < pieces.size() ? opening(pieces[i + 1], piece.text) : "");
                break;
            case Piece::Kind::Emphasis: write_emphasis(piece); break;
            case Piece::Kind::Construct: out_ += piece.text; break;
            }
        }
    }

    std::string take() && { return std::move(out_); }

private:
    bool is_blank_to_reader(char c) const { return c == ' ' || c == '\t' || (c == '\n' && joins_lines()); }
    bool joins_lines() const { return line_feeds_ == OrgLineFeeds::Join; }

    /// What a piece begins with when it is written after the typed text: emphasis after a character that
    /// keeps its marker from opening begins with a joiner.
    std::string opening(const Piece& piece, std::string_view typed) const
    {
        if (piece.kind != Piece::Kind::Emphasis)
            return piece.text;
        const char before = typed.back();
        const bool opens = org_emphasis_is_sought_after(before) || (before == '\n' && joins_lines());
        return concat({opens ? "" : kOrgJoiner, std::string_view(&piece.marker, 1)});
    }

    /// Whether the reader looks for emphasis at the end of the text so far.
    bool seeks_emphasis_here() const
    {
        if (out_.empty())
            return true;
        const char before = out_.back();
        return org_emphasis_is_sought_after(before) || (before == '\n' && joins_lines());
    }

    /// Whether Org's own readers let emphasis open at the end of the text so far: after more characters than
    /// this reader, a zero-width space among them, and at the start of any line.
    bool org_opens_emphasis_here() const
    {
        return out_.empty() || org_emphasis_opens_after(out_.back()) || out_.ends_with(kOrgGuard);
    }

    /// Whether an emphasis marker would open before `next`, for this reader or for Org's own, which also
    /// opens before the same marker, as in "**bold**".
    bool would_open_emphasis(char c, char next) const
    {
        if (next == '\0' || is_blank_to_reader(next))
            return false;
        return (seeks_emphasis_here() && next != c) || org_opens_emphasis_here();
    }

    /// Whether the character, typed with `after` following it, would open a construct where it stands.
    bool would_open(char c, std::string_view after) const
    {
        const char next = after.empty() ? '\0' : after.front();
        switch (c) {
        case '$': return next != '\0' && !is_blank_to_reader(next);
        // Before a letter, Org's own readers take a backslash for an entity, as "\alpha", or a command.
        case '\\': return next == '(' || next == '[' || is_ascii_alpha(next);
        case '[': return next == '[' || after.starts_with("fn:");
        case '<': return next == '<';
        case '{': return after.starts_with("{{");
        case '@': return next == '@' && (is_ascii_alnum(byte_at(after, 1)) || byte_at(after, 1) == '-');
        default: return would_open_emphasis(c, next);
        }
    }

    /// Whether the text so far ends with the same emphasis marker, guarded: a guard must follow this one too,
    /// or the reader would take the two for emphasis whose text begins with that marker.
    bool follows_guarded_marker(char c) const
    {
        return is_one_of(c, "*/+=~") && out_.ends_with(kOrgGuard) && out_.size() > kOrgGuard.size() &&
               out_[out_.size() - kOrgGuard.size() - 1] == c;
    }

    /// Whether Org's own readers could end a formula at a "$" written next: they do after anything but a
    /// blank, a comma or a period, and before anything but a letter.
    bool org_may_end_formula_here() const { return !out_.empty() && !is_one_of(out_.back(), " \t\n,."); }

    bool needs_guard(char c, std::string_view after) const
    {
        if (!is_one_of(c, kOrgOpeners) && !is_one_of(c, kOrgForeignOpeners))
            return false;
        // An opener before a typed guard is guarded too, or the reader would take that for its own.
        if (after.starts_with(kOrgGuard) || follows_guarded_marker(c))
            return true;
        if (c == '$')
            return would_open(c, after) || after.starts_with(kOrgJoiner) || org_may_end_formula_here();
        return would_open(c, after);
    }

    void write_typed(std::string_view text, std::string_view next_piece)
    {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            const bool guarded = needs_guard(c, i + 1 < text.size() ? text.substr(i + 1) : next_piece);
            if (c == '_' && ends_with_org_inline_code_word(out_))
                out_ += kOrgGuard;
            out_ += c;
            if (guarded)
                out_ += org_guard_after(c);
        }
    }

    void write_emphasis(const Piece& piece)
    {
        if (!seeks_emphasis_here())
            out_ += kOrgJoiner;
        const std::string_view marker(&piece.marker, 1);
        out_ += marker;
        out_ += replace_all(piece.text, marker, concat({kOrgGuard, marker}));
        out_ += marker;
    }

    OrgLineFeeds line_feeds_;
    std::string out_;
};

}  // namespace

std::string org_inlines(NodeView node, OrgLineFeeds line_feeds)
{
    if (metadata_is_record(node))
        return record_text(node);
    if (!has_text(node))
        return {};
    GuardedText text(line_feeds);
    text.write(pieces_of(node));
    return std::move(text).take();
}

std::string org_image(NodeView image)
{
    const SharedString* const href = image_link_href(image);
    return org_image(image.src(), href ? *href : "");
}

}  // namespace quorvel
