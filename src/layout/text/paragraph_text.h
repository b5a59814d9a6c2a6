#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/utf8.h"
#include "layout/engine/pass.h"

namespace quorvel::flow {

/// Closes a code block, so that its last line has an end even when it is empty.
inline constexpr char32_t kEndOfCode = kMaxCodePoint + 1;

constexpr bool ends_line(char32_t code_point)
{
    return code_point == '\n' || code_point == '\r' || code_point == kEndOfCode;
}

/// One character of a paragraph, measured.
struct TextChar {
    char32_t code_point = 0;
    std::uint32_t span = 0;
    std::uint32_t offset = 0;
    double width = 0;
    double raise = 0;          ///< Above the baseline.
    std::uint32_t object = 0;  ///< Counts from 1 into `ParagraphText::objects`; 0 for a glyph.
    FontRole role{};
};

/// What the narrowest form's scan keeps of a character of the word it reads.
struct HeldChar {
    char32_t code_point = 0;
    double width = 0;
    FontRole role{};
};

/// A picture or a formula that stands in a line like one character.
struct InlineObject {
    double ascent = 0;
    double descent = 0;
    /// Whether the object is a formula, whose box the line that places it fetches; else a picture.
    bool formula = false;
};

/// A bare address among the characters of a paragraph.
struct TextLink {
    std::size_t start = 0;
    std::size_t end = 0;
    std::string address;
};

/// Runs of inline content, and how they are to be set.
struct Paragraph {
    NodeId node = kNoNode;
    InlineSpansView spans;
    BlockRole role = BlockRole::Paragraph;
    FontRole font{};
    Stamp stamp = 0;  ///< The node's, if the spans are its own; only then are the lines cached.
    /// The node's runs themselves, which copies of them share, where the spans are those.
    const InlineSpans* own_runs = nullptr;

    bool is_code() const { return role == BlockRole::CodeBlock; }
};

/// A place in the spans of a paragraph.
struct TextPlace {
    std::uint32_t span = 0;
    std::uint32_t offset = 0;  ///< In code points.
    std::size_t byte = 0;
};

/// The characters of a paragraph, or of some of its lines.
struct ParagraphText {
    std::vector<TextChar> chars;
    std::vector<InlineObject> objects{};
};

/// Appends characters from a place on until the text holds `limit` of them (a formula or a footnote mark
/// is not cut). Pictures are made to fit `width`. Answers where the next would begin, or nothing when the
/// paragraph is read to its end.
std::optional<TextPlace> read_text(Pass& pass, const Paragraph& paragraph, double width, ParagraphText& text,
                                   TextPlace from = {}, std::size_t limit = SIZE_MAX);

/// How far a character of a run's text moves the pen in this font; a line's end takes no room.
double char_width(const Font& font, char32_t code_point);

/// The superscript that a digit of a note mark is set as, where the font has it; nothing for another
/// character, which is raised instead.
std::optional<char32_t> superscript_form(const Font& font, char32_t code_point);

/// The byte that lies `count` characters after byte `from` of a run's text, or its size where the text ends
/// before; read a piece at a time, so that a long text is not joined.
std::size_t byte_after_chars(const SpanText& text, std::size_t from, std::size_t count);

/// Whether a run's text holds the "://" that every bare address has, read a piece at a time.
bool holds_scheme_mark(const SpanText& text);

/// Whether a run of the paragraph may hold a bare address, or be a link that a picture may be shown for.
bool marks_addresses(const Paragraph& paragraph);

/// The same, kept for a long paragraph of its node's own runs until the node is edited, so that one laid out
/// again at each letter typed beside it, as a long cell is, is not searched through each time.
bool marks_addresses(Pass& pass, const Paragraph& paragraph);

/// Whether `now` holds the mark of an address, "://", where it reads otherwise than `before`, which held
/// none.
bool gains_scheme_mark(const SpanText& now, const SpanText& before);

/// Whether a run of the paragraph's running text may hold a bare address; its links' runs hold none.
bool marks_bare_addresses(const Paragraph& paragraph);

/// Appends the bare addresses in the runs of running text that begin among `chars`, which are the
/// paragraph's characters from number `first` on.
void add_text_links(const Paragraph& paragraph, std::span<const TextChar> chars, std::size_t first,
                    std::vector<TextLink>& links);

/// Whether runs of this kind are searched for bare addresses.
constexpr bool is_running_text(InlineKind kind)
{
    return kind == InlineKind::Text || kind == InlineKind::Em || kind == InlineKind::Strong ||
           kind == InlineKind::Strike;
}

}  // namespace quorvel::flow
