#include "layout/text/paragraph_text.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string_view>

#include "document/text_scanning.h"
#include "foundation/text.h"
#include "layout/engine/pass.h"
#include "layout/text/font_roles.h"
#include "layout/text/inline_objects.h"
#include "typeset/math/math_layout.h"

namespace quorvel::flow {
namespace {

constexpr char32_t kObjectChar = U'\uFFFC';
constexpr int kSpacesPerTab = 4;

/// How far a character moves the pen in this font, set in the loop that reads a short run's characters,
/// which asks it for each: a call for each costs a table of one-word cells about as much as reading them.
[[gnu::always_inline]] inline double advance_of(const Font& font, char32_t code_point)
{
    if (code_point == '\t')
        return kSpacesPerTab * font.glyph(' ').advance_px();
    return ends_line(code_point) ? 0 : font.glyph(code_point).advance_px();
}

/// A text read of fewer characters than this asks the font for each of its widths past ASCII.
constexpr std::size_t kWidthsKeptFrom = 512;

/// The width of a character past ASCII that a long text holds, kept while it is read; and how many are
/// kept at once.
struct KeptWidth {
    char32_t code_point;
    double width;
};
constexpr KeptWidth kNoKeptWidth{std::numeric_limits<char32_t>::max(), 0};
constexpr std::size_t kOtherWidthsKept = 64;

/// The code point at `at`, on past it, as `utf8_next` reads it; a character of three bytes whose lead no
/// overlong form or surrogate begins with, as most of CJK's, read here at once.
char32_t next_code_point(std::string_view bytes, std::size_t& at)
{
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead >= 0xE1 && lead <= 0xEF && lead != 0xED && bytes.size() - at >= 3) {
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        const auto third = static_cast<unsigned char>(bytes[at + 2]);
        if ((second & 0xC0) == 0x80 && (third & 0xC0) == 0x80) {
            at += 3;
            return static_cast<char32_t>((lead & 0x0F) << 12 | (second & 0x3F) << 6 | (third & 0x3F));
        }
    }
    return utf8_next(bytes, at);
}

/// Shares of the ascender by which a footnote reference is raised, and the comma between two superscripts.
constexpr double kReferenceRaise = 0.4;
constexpr double kSuperscriptCommaRaise = 0.25;

/// Turns the spans of one paragraph into characters.
class SpanReader {
public:
    SpanReader(Pass& pass, const Paragraph& paragraph, double width, ParagraphText& text)
        : pass_(pass), paragraph_(paragraph), width_(width), text_(text)
    {
    }

    /// Reads the rest of one span, until the text has `limit` characters. Answers where it stopped, or
    /// nothing when it read the span to its end.
    std::optional<TextPlace> read(TextPlace from, std::size_t limit)
    {
        const InlineSpan& span = paragraph_.spans[from.span];
        next_ = {.span = from.span, .offset = from.offset, .role = font_of(span)};
        if (span.kind == InlineKind::Math) {
            read_formula(span);
            return std::nullopt;
        }
        if (span.kind == InlineKind::FootnoteRef) {
            read_reference(span, from.offset);
            return std::nullopt;
        }
        const std::size_t first = text_.chars.size();
        const std::size_t end = read_pieces(span.text, from.byte, limit);
        if (span.kind == InlineKind::Image)
            turn_into_pictures(span, from.span, added_since(text_.chars, first));
        if (end == span.text.size())
            return std::nullopt;
        return TextPlace{.span = from.span, .offset = next_.offset, .byte = end};
    }

    void end_code() { add(kEndOfCode, 0); }

private:
    /// The font of a run, which a run without a relation takes from its kind, marks and role alone: a
    /// paragraph of many short runs, as of words between formulas, asks the style for each of those once.
    /// One of a single run, as most of a table's cells are, asks it at once and makes no table of them.
    FontRole font_of(const InlineSpan& span)
    {
        if (paragraph_.spans.size() == 1 || !span.rel().empty() || span.marks >= kMarkings)
            return span_font(pass_.style(), paragraph_.font, span);
        if (!fonts_)
            fonts_.emplace();
        std::optional<FontRole>& known =
            (*fonts_)[(static_cast<std::size_t>(span.kind) * kMarkings + span.marks) * 2 +
                      (span.role == InlineRole::Metadata ? 1 : 0)];
        if (!known)
            known = span_font(pass_.style(), paragraph_.font, span);
        return *known;
    }

    TextChar& add(char32_t code_point, double width)
    {
        TextChar& added = text_.chars.emplace_back(next_);
        added.code_point = code_point;
        added.width = width;
        return added;
    }

    std::uint32_t add_object(InlineObject object)
    {
        text_.objects.push_back(std::move(object));
        return static_cast<std::uint32_t>(text_.objects.size());
    }

    /// Reads a text from byte `from` on, a piece at a time, so that a long one is never joined. Answers the
    /// byte where it stopped.
    std::size_t read_pieces(const SpanText& text, std::size_t from, std::size_t limit)
    {
        if (!text.in_pieces())
            return from + read_plain(text.view().substr(from), limit);
        std::size_t at = from;
        for (std::size_t piece = text.piece_at(from); piece < text.piece_count(); ++piece) {
            const std::string_view bytes = text.piece(piece).substr(at - text.piece_start(piece));
            const std::size_t read = read_plain(bytes, limit);
            at += read;
            if (read < bytes.size())
                break;
        }
        return at;
    }

    /// Answers the number of bytes read.
    std::size_t read_plain(std::string_view bytes, std::size_t limit)
    {
        const Font& font = pass_.font(next_.role);
        std::vector<TextChar>& chars = text_.chars;
        TextChar ch = next_;
        std::size_t room = limit - chars.size();
        std::size_t at = 0;
        // The widths of ASCII are kept for the whole pass, as a glyph's width does not change meanwhile. A
        // long text also asks for a script's common letters many times over: those met are kept at hand
        // while it is read, by their last bits, a later one in the place of an earlier.
        AsciiWidths::Row& ascii_widths = pass_.memo.ascii_widths.of(font);
        // Those past ASCII are made empty at the first of them, which most texts hold none of.
        std::array<KeptWidth, kOtherWidthsKept> other_widths;
        bool keeps_other_widths = false;
        const bool keeps_widths = std::min(bytes.size(), room) >= kWidthsKeptFrom;
        for (; at < bytes.size() && room > 0; --room, ++ch.offset) {
            const auto byte = static_cast<unsigned char>(bytes[at]);
            if (byte < 0x80) {
                ch.code_point = byte;
                ++at;
                double& width = ascii_widths[byte];
                if (width < 0)
                    width = advance_of(font, ch.code_point);
                ch.width = width;
            } else {
                ch.code_point = next_code_point(bytes, at);
                if (!keeps_widths) {
                    ch.width = advance_of(font, ch.code_point);
                } else {
                    if (!keeps_other_widths) {
                        other_widths.fill(kNoKeptWidth);
                        keeps_other_widths = true;
                    }
                    KeptWidth& kept = other_widths[ch.code_point % kOtherWidthsKept];
                    if (kept.code_point != ch.code_point)
                        kept = {ch.code_point, char_width(font, ch.code_point)};
                    ch.width = kept.width;
                }
            }
            chars.push_back(ch);
        }
        next_.offset = ch.offset;
        return at;
    }

    /// Gives the picture marks of run `run` their pictures' sizes: those the image cache answered before
    /// are found at once, and one it has not answered for has the headers of the pictures after it read
    /// with its own, unless they were read for one before it.
    void turn_into_pictures(const InlineSpan& span, std::size_t run, std::span<TextChar> chars)
    {
        for (TextChar& ch : chars) {
            if (ch.code_point != kObjectChar)
                continue;
            std::optional<Size> answered = answered_inline_image_size(pass_, span, width_);
            if (!answered && run >= pictures_read_to_)
                pictures_read_to_ = read_picture_headers_ahead(pass_, paragraph_.spans, run);
            const Size size = answered ? *answered : inline_image_size(pass_, span, width_);
            ch.width = size.w;
            ch.object = add_object({.ascent = size.h});
        }
    }

    void read_formula(const InlineSpan& span)
    {
        // Only the size is read here: the box is fetched where a line places the formula, so that lines
        // broken out of view keep no box.
        if (const std::optional<FormulaSize> size = formula_size(pass_, span)) {
            const auto px = static_cast<double>(pass_.font(next_.role).size());
            const std::uint32_t object = add_object({px * size->height, px * size->depth, true});
            add(kObjectChar, std::max(px * size->width, 1.0)).object = object;
            return;
        }
        const SetFormula formula = set_formula(pass_, span);
        // A notice is told in the words of the program's own notices; a source that did not parse is shown
        // as it is.
        const bool told = !formula.notice.empty();
        next_.role = told                             ? style_role(paragraph_.font, InlineKind::Em, 0)
                     : is_small_role(paragraph_.font) ? FontRole::small_mono
                                                      : FontRole::mono;
        const std::string_view text = told ? std::string_view(formula.notice) : std::string_view(span.src());
        for (char32_t code_point : utf8_code_points(text))
            add(code_point, char_width(pass_.font(next_.role), code_point));
    }

    /// Reads a note mark from its character `from` on, as a line that begins within it does; the comma
    /// before a mark that follows another stands at the mark's first place, and a line begins before it.
    void read_reference(const InlineSpan& span, std::uint32_t from)
    {
        const Font& font = pass_.font(next_.role);
        const std::u32string key = utf8_code_points(span.text);
        const bool follows_another =
            next_.span > 0 && paragraph_.spans[next_.span - 1].kind == InlineKind::FootnoteRef;
        if (from == 0 && follows_another && !key.empty()) {
            const double raise =
                superscript_form(font, key.front()) ? kSuperscriptCommaRaise : kReferenceRaise;
            add(',', char_width(font, ',')).raise = raise * font.ascender();
        }
        for (const char32_t code_point :
             std::u32string_view(key).substr(std::min<std::size_t>(from, key.size()))) {
            if (const auto superscript = superscript_form(font, code_point))
                add(*superscript, char_width(font, *superscript));
            else
                add(code_point, char_width(font, code_point)).raise = kReferenceRaise * font.ascender();
            ++next_.offset;
        }
    }

    Pass& pass_;
    const Paragraph& paragraph_;
    double width_;
    ParagraphText& text_;
    TextChar next_{.role = paragraph_.font};
    std::size_t pictures_read_to_ = 0;  ///< The runs before it have been looked at for pictures to read.
    /// Every set of the marks of strong, em and strike.
    static constexpr std::size_t kMarkings = 8;
    std::optional<std::array<std::optional<FontRole>, 2 * kMarkings * kInlineKindCount>> fonts_;
};

}  // namespace

std::optional<char32_t> superscript_form(const Font& font, char32_t code_point)
{
    constexpr std::u32string_view kSuperscripts = U"⁰¹²³⁴⁵⁶⁷⁸⁹";
    if (code_point < '0' || code_point > '9' || !font.has_glyph(kSuperscripts[code_point - '0']))
        return std::nullopt;
    return kSuperscripts[code_point - '0'];
}

double char_width(const Font& font, char32_t code_point)
{
    return advance_of(font, code_point);
}

std::size_t byte_after_chars(const SpanText& text, std::size_t from, std::size_t count)
{
    // Asked again where the place is known, as each line broken after a cut asks of its start, it finds no
    // piece.
    if (count == 0)
        return std::min(from, text.size());
    for (std::size_t piece = text.piece_at(from); piece < text.piece_count(); ++piece) {
        const std::size_t start = text.piece_start(piece);
        const std::string_view rest = text.piece(piece).substr(from - start);
        if (const std::optional<std::size_t> within = utf8_place_of(rest, count))
            return from + *within;
        count -= utf8_length(rest);
        from += rest.size();
    }
    return text.size();
}

bool holds_scheme_mark(const SpanText& text)
{
    constexpr std::string_view kMark = "://";
    if (!text.in_pieces())
        return contains(text.view(), kMark);
    std::string seam;
    for (std::size_t piece = 0; piece < text.piece_count(); ++piece) {
        const std::string_view bytes = text.piece(piece);
        // The mark may lie across the seam between a piece and the one before; a short text has one piece.
        if (contains(bytes, kMark) ||
            (piece > 0 && contains(seam + std::string(bytes.substr(0, kMark.size() - 1)), kMark)))
            return true;
        if (piece + 1 == text.piece_count())
            break;
        seam += bytes.substr(bytes.size() - std::min(bytes.size(), kMark.size() - 1));
        if (seam.size() >= kMark.size())
            seam.erase(0, seam.size() - (kMark.size() - 1));
    }
    return false;
}

std::optional<TextPlace> read_text(Pass& pass, const Paragraph& paragraph, double width, ParagraphText& text,
                                   TextPlace from, std::size_t limit)
{
    SpanReader reader(pass, paragraph, width, text);
    for (; from.span < paragraph.spans.size(); from = {.span = from.span + 1}) {
        if (text.chars.size() >= limit)
            return from;
        if (const std::optional<TextPlace> stopped = reader.read(from, limit))
            return stopped;
    }
    if (!paragraph.is_code())
        return std::nullopt;
    if (text.chars.size() >= limit)
        return from;
    reader.end_code();
    return std::nullopt;
}

bool marks_addresses(const Paragraph& paragraph)
{
    return std::ranges::any_of(paragraph.spans, [](const InlineSpan& span) {
        return span.kind == InlineKind::Link || (is_running_text(span.kind) && holds_scheme_mark(span.text));
    });
}

bool marks_bare_addresses(const Paragraph& paragraph)
{
    return std::ranges::any_of(paragraph.spans, [](const InlineSpan& span) {
        return is_running_text(span.kind) && holds_scheme_mark(span.text);
    });
}

bool marks_addresses(Pass& pass, const Paragraph& paragraph)
{
    // Shorter than a table of lines is kept for, a paragraph is read through sooner than looked up.
    constexpr std::size_t kLongBytes = 1024;
    std::size_t bytes = 0;
    for (const InlineSpan& span : paragraph.spans) {
        bytes += span.text.size();
        if (bytes >= kLongBytes)
            break;
    }
    if (paragraph.stamp == 0 || bytes < kLongBytes)
        return marks_addresses(paragraph);
    AddressMarks& kept = pass.caches.address_marks;
    if (const std::optional<bool> known = kept.known(pass.doc, paragraph.node, paragraph.stamp))
        return *known;
    const SpanText* run = paragraph.spans.size() == 1 && is_running_text(paragraph.spans.front().kind)
                              ? &paragraph.spans.front().text
                              : nullptr;
    const SpanText* before = run ? kept.run_without_marks(pass.doc, paragraph.node) : nullptr;
    bool marks = false;
    if (!before || gains_scheme_mark(*run, *before)) {
        ++pass.caches.work.long_texts_searched_for_addresses;
        marks = marks_addresses(paragraph);
    }
    kept.note(pass.doc, paragraph.node, paragraph.stamp, marks, run);
    return marks;
}

bool gains_scheme_mark(const SpanText& now, const SpanText& before)
{
    // Every mark that lies wholly before or after what changed stood in `before` too, and a mark is three
    // bytes long, so only the bytes changed and the two on each side of them are looked at.
    constexpr std::size_t kAround = 2;
    const std::size_t start = now.common_start(before);
    const std::size_t shorter = std::min(now.size(), before.size());
    const std::size_t end = now.size() - now.common_end(before, shorter - std::min(start, shorter));
    const std::size_t from = start - std::min(start, kAround);
    const std::size_t to = std::min(now.size(), std::max(end, start) + kAround);
    return from < to && contains(now.substr(from, to - from), "://");
}

void add_text_links(const Paragraph& paragraph, std::span<const TextChar> chars, std::size_t first,
                    std::vector<TextLink>& links)
{
    for (std::size_t index = 0; index < chars.size(); ++index) {
        // A run of running text begins with its character at offset 0, which no other of its characters has.
        const TextChar& ch = chars[index];
        if (ch.offset != 0 || ch.span >= paragraph.spans.size())
            continue;
        const InlineSpan& span = paragraph.spans[ch.span];
        if (!is_running_text(span.kind) || !holds_scheme_mark(span.text))
            continue;
        const std::size_t start_of_run = first + index;
        const std::u32string run = utf8_code_points(span.text);
        for (const auto [start, end] : find_urls(run))
            links.push_back(
                {start_of_run + start, start_of_run + end, utf8_encode(run.substr(start, end - start))});
    }
}

}  // namespace quorvel::flow
