#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "document/compact_vector.h"
#include "layout/engine/pass.h"
#include "layout/layout_result.h"
#include "layout/layout_settings.h"
#include "layout/text/line_setter.h"
#include "layout/text/line_table_cache.h"
#include "layout/text/paragraph_text.h"
#include "style/doc_style.h"

namespace quorvel::flow {

/// A short paragraph's glyphs as they were last set whole, so that a paragraph that has not changed since
/// is placed again at its new height instead of being read, broken and set anew: in the same column, or in
/// one that has moved, where its lines break as they did and its glyphs stand as a fresh set puts them there.
/// A paragraph that the band cut through is kept with the lines it left out, and placed again only where the
/// band leaves out the same lines.
struct SetParagraph {
    /// Everything of the pass, beyond its style and settings, that decides where and how the glyphs stand.
    struct Key {
        LineTable::Key breaks;
        double x = 0;
        double uncut_word_width = 0;
        BlockAlign line_align = BlockAlign::Start;
        std::optional<BlockRole> container;
        int table_depth = 0;
        int line_height = 0;  ///< Of the paragraph's own font, which its spans need not use.

        bool operator==(const Key&) const = default;
    };

    /// The depth of a line's top below the paragraph's, the end of its glyphs, and what it takes from its
    /// column; or, for a line that the band left out, where its text begins.
    /// Where the text of a line begins in the paragraph's spans.
    struct LineText {
        std::uint32_t span = 0;
        std::uint32_t offset = 0;
    };
    /// Kept for every line of every paragraph in view, so it keeps what it needs in as few bytes. A cell
    /// squeezed to a character a line, which would keep one for each glyph, is not kept.
    struct Line {
        double depth = 0;
        LinePlacing placing{};
        std::uint32_t glyphs_end = 0;
        std::optional<LineText> left_out{};
    };

    /// Of one set in a view, which keeps its glyphs itself.
    struct Held {
        /// Of each glyph from the start of its line, from which its x is found as a fresh set finds it.
        std::vector<double> offsets;
        /// As they were last placed: their baselines those of a paragraph whose top is `top`, their links
        /// counted from `link_base` + 1, where `links` began in that layout's.
        std::vector<PositionedGlyph> glyphs;
    };

    /// Of a paragraph of a long column laid out for pages, whose glyphs are read back from the piece of the
    /// column that holds them instead of kept, however often the piece has been taken over since.
    struct InPages {
        /// The glyphs of the piece that the paragraph was set or read back in, from whose top `top` counts,
        /// once the piece holds them; they are the paragraph's as long as they are held.
        std::weak_ptr<const PieceGlyphs> piece_glyphs{};
        std::uint32_t first =
            0;  ///< Among the piece's glyphs; among the column's until the piece holds them.
        std::uint32_t count = 0;
        /// The piece's links before the paragraph's first; until the piece holds them, the column's.
        std::uint32_t links_before = 0;
    };

    /// Where the text of the line after a closing line break begins, and where in the column.
    struct ClosingStart {
        std::uint32_t span = 0;
        std::uint32_t offset = 0;
        double x = 0;
    };

    Key key;
    /// The widths of column in which every line breaks where it does in `key`'s.
    BreakRooms rooms{};
    /// A paragraph of a view keeps its glyphs and their offsets, in room of their own; one kept in pages, of
    /// which there is one for every paragraph of the document, keeps only where the piece that holds its
    /// glyphs has them, so the record is no larger than that needs. One being set holds the offsets lent to
    /// it (`SpareRecord`).
    std::variant<std::unique_ptr<Held>, InPages> glyphs_kept{};
    double top = 0;
    std::uint32_t link_base = 0;
    /// Of one kept in pages, which keeps no offsets: whether each glyph's offset from its line's start is
    /// told by where it stands, so that it may be moved to another column as the offsets would move it.
    bool offsets_from_places = false;
    /// In a word each, as a long column of pages keeps a record for every paragraph, most of them of no link.
    CompactVector<Line> lines{};
    CompactVector<std::string> links{};
    std::optional<ClosingStart> closing_start{};  ///< Of the line after a closing line break.
    double end = 0;                               ///< The depth of the closing gap.

    Held* held()
    {
        const auto* const own = std::get_if<std::unique_ptr<Held>>(&glyphs_kept);
        return own ? own->get() : nullptr;
    }
    const Held* held() const
    {
        const auto* const own = std::get_if<std::unique_ptr<Held>>(&glyphs_kept);
        return own ? own->get() : nullptr;
    }
    InPages* in_pages() { return std::get_if<InPages>(&glyphs_kept); }
    const InPages* in_pages() const { return std::get_if<InPages>(&glyphs_kept); }
    /// The glyphs that it keeps itself.
    std::size_t glyphs_held() const { return held() ? held()->glyphs.size() : 0; }
};

/// What the glyphs of every paragraph are set from, beyond its key.
struct SetLook {
    StyleLook style;
    LayoutSettings settings;

    bool operator==(const SetLook&) const = default;
};

/// The paragraphs that the latest pass of each of a few views set whole, each view's apart: two views of one
/// document, as the tiles of a split are, that show different parts of it would otherwise each set again what
/// the other's pass let go of.
class SetParagraphs {
public:
    /// Takes up the paragraphs of `view`, and forgets them unless the pass sets its paragraphs from what that
    /// view's pass before set them from; answers whether it does, so that glyphs kept elsewhere from that
    /// view's last pass may be kept too.
    bool begin_pass(const DocStyle& style, const LayoutSettings& settings, std::uint32_t view = 0);

    /// Null when the paragraph is not kept under this key; else valid until the next `store`.
    SetParagraph* find(const SetParagraph::Key& key);

    /// As `find`, for a paragraph kept under a key that may differ from this one in its column alone.
    SetParagraph* find_moved(const SetParagraph::Key& key);

    void store(SetParagraph paragraph);

    /// Notes that a paragraph kept in pages stands in the piece at work, whose glyphs it will be read from.
    void note_in_piece(NodeId node) { in_piece_.push_back(node); }

    /// Hands the paragraphs noted since the piece at work began the glyphs it holds, its first glyph being
    /// `first_glyph` among the column's and its first link after `link_base` of the column's.
    void hand_to_piece(const std::shared_ptr<const PieceGlyphs>& glyphs, std::uint32_t first_glyph,
                       std::uint32_t link_base);

    /// Forgets the paragraphs of the pass's view that the pass neither found nor stored. Those of a long
    /// column of pages (`of_pages`) are kept while the pieces that hold them are, as a pass that takes a
    /// piece over visits none of its paragraphs, and are looked through only once they have doubled since.
    void end_pass(bool of_pages = false);

    /// Of the view of the latest pass.
    std::size_t size() const { return views_.empty() ? 0 : views_.back().kept.size(); }
    std::size_t glyphs() const { return views_.empty() ? 0 : views_.back().glyphs; }
    /// The bytes that those hold, with the entries of the table they are kept in.
    std::size_t bytes_held() const;

private:
    struct Kept {
        SetParagraph paragraph;
        bool used = true;
    };

    struct OfView {
        std::uint32_t view = 0;
        std::optional<SetLook> look;
        std::unordered_map<NodeId, Kept> kept;
        std::size_t looked_through = 0;  ///< How many were kept when they were last looked through.
        std::size_t glyphs = 0;          ///< That they keep, all told.
    };

    /// As many as the tiles and a window or two beside them; the paragraphs of the view laid out longest ago
    /// go first.
    static constexpr std::size_t kViewsKept = 4;

    std::unordered_map<NodeId, Kept>& kept() { return views_.back().kept; }

    std::vector<OfView> views_;  ///< That of the latest pass at the end.
    std::vector<NodeId> in_piece_;
};

/// The room of the lines and offsets that a paragraph set whole records, lent to each in turn: most are not
/// kept, as no cell squeezed to a character a line is, and would grow room of their own line by line and
/// glyph by glyph only to free it at once.
class SpareRecord {
public:
    /// Gives `record` the room, empty.
    void lend(SetParagraph& record);
    /// Takes the room back from `record`, unless it grew past what is worth holding between paragraphs.
    void take_back(SetParagraph& record);

private:
    CompactVector<SetParagraph::Line> lines_;
    std::unique_ptr<SetParagraph::Held> held_;  ///< Its offsets.
};

/// Pictures, formulas and numbered notes, whose sizes and numbers are not the paragraph's own.
bool has_objects(const Paragraph& paragraph);

/// The key under which the glyphs of a paragraph beginning at `y` may be kept; nothing if they may not.
std::optional<SetParagraph::Key> set_paragraph_key(const Pass& pass, const Paragraph& paragraph,
                                                   Column column, double y);

/// Where a line whose top is `depth` below a paragraph's `top` has its baseline.
double baseline_at(double top, double depth, const Font& font);

/// Where the block after a paragraph begins whose closing gap is `depth` below its `top`.
double closing_at(double top, double depth, const Font& font);

/// Whether a kept paragraph that begins at `top` has in the band just the lines that it had when it was set,
/// as a line is found in the band when it is set.
bool lies_in_band(const Pass& pass, const Paragraph& paragraph, const SetParagraph& set, double top);

/// Whether the glyphs of a kept paragraph placed again after the links laid out so far number their links, as
/// a paragraph set there does only up to `kMostGlyphLinks`.
bool numbers_its_links(const Pass& pass, const SetParagraph& set);

/// Whether the band left some of a kept paragraph's lines out.
bool is_cut(const SetParagraph& set);

/// Whether the band left all of a paragraph's lines out.
bool lies_out_of_band(const SetParagraph& set);

/// How much a pass has put out: a paragraph that is set whole adds only glyphs, links and line starts.
struct OutputMarks {
    std::size_t glyphs = 0;
    std::size_t links = 0;
    std::size_t line_starts = 0;
    bool partial = false;
    std::array<std::size_t, 5> others{};

    explicit OutputMarks(const Pass& pass);
};

/// Keeps what a paragraph at `top` added to the pass since `before`, with the depths of its lines in
/// `record`, unless it added anything that cannot be placed again. What is kept has room of its own, and
/// `record` keeps the room it was lent.
void keep_set_paragraph(Pass& pass, const Paragraph& paragraph, SetParagraph& record, double top,
                        const OutputMarks& before);

/// Places the glyphs of a kept paragraph in another column, as a fresh set would place them there, where its
/// lines break there as they did and each mark at the end of a line fits as it did; else leaves it be.
bool move_to_column(SetParagraph& set, Column column);

/// Adds a kept paragraph with its top at `top`, and answers where the next block begins. Its glyphs are
/// moved only when it does not stand where it was last placed. Nothing where they are read back from pages
/// that no longer hold them as they were set, and the paragraph is then to be set afresh.
/// Where it is moved from the column it was kept in, `kept_in` is that column.
std::optional<double> place_again(Pass& pass, const Paragraph& paragraph, SetParagraph& set, double top,
                                  std::optional<Column> kept_in = std::nullopt);

}  // namespace quorvel::flow
