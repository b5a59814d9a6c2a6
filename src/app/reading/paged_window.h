#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "document/caret.h"
#include "document/document.h"
#include "layout/layout_result.h"
#include "layout/paginator.h"

// A paged view may hold a window of its pages alone: the spread in sight and one on each side. The window's
// glyphs, boxes and pictures stand where the whole pages put them, and its glyphs are numbered from the
// window's first. What lies outside the window is asked of the view's column of pages.

namespace quorvel::app {

struct PagedView;

/// The pages [first_page, end_page) that a paged view's layout holds, and the number among all the pages'
/// glyphs of its first glyph.
struct PagedWindow {
    std::size_t first_page = 0;
    std::size_t end_page = 0;
    std::uint32_t first_glyph = 0;
};

/// What all of a paged view's pages tell of what lies outside the window that its layout holds.
class PagedColumn {
public:
    virtual ~PagedColumn() = default;
    /// The pages of the window, placed as the whole pages place them; sets the window's first glyph.
    virtual LayoutResult place_window(const PagedView& view, PagedWindow& window) const = 0;
    /// Where the line of a caret stands on the pages, else the top of its block.
    virtual std::optional<double> caret_y(const Document& doc, const Caret& caret, double height) const = 0;
    /// Where the first picture, rule or line that shows a block without text stands on the pages.
    virtual std::optional<double> own_place_y(NodeId node) const = 0;
    /// The first piece of a block's box on the pages.
    virtual std::optional<LayoutBox> block_box(NodeId node) const = 0;
    /// The box of the block nearest to a node that the pages show, for a node that they hide.
    virtual std::optional<LayoutBox> nearest_shown_block(const Document& doc, NodeId node) const = 0;
};

/// The pages that `paginate` cut whole, of which the view holds a window.
class WholePages final : public PagedColumn {
public:
    explicit WholePages(LayoutResult pages) : pages_(std::move(pages)) {}

    /// The pages that the next layout of the column takes over from.
    LayoutResult& pages() { return pages_; }

    LayoutResult place_window(const PagedView& view, PagedWindow& window) const override;
    std::optional<double> caret_y(const Document& doc, const Caret& caret, double height) const override;
    std::optional<double> own_place_y(NodeId node) const override;
    std::optional<LayoutBox> block_box(NodeId node) const override;
    std::optional<LayoutBox> nearest_shown_block(const Document& doc, NodeId node) const override;

private:
    LayoutResult pages_;
};

/// The long column that the pages are cut from, whose pieces hold its glyphs, and the pages cut from it: the
/// view holds a window of them, and the rest are placed from the column a few spreads at a time as they are
/// asked about.
class ColumnPages final : public PagedColumn {
public:
    ColumnPages(LayoutResult column, PageCut cut, const PageSpec& spec)
        : column_(std::move(column)), cut_(std::move(cut)), map_(cut_.map), spec_(spec)
    {
    }

    /// The column that the next layout of the view takes its pieces over from.
    LayoutResult& column() { return column_; }
    const LayoutResult& column() const { return column_; }
    /// The cut that the pages came of, which the next cut after an edit begins from.
    const PageCut& cut() const { return cut_; }
    /// The same, for the next cut to spend: the pages that it takes over are gone from this column's map.
    PageCut& cut_to_spend() { return cut_; }
    const PageSpec& spec() const { return spec_; }

    LayoutResult place_window(const PagedView& view, PagedWindow& window) const override;
    /// The same, after an edit that left the pages cut as before: the window's glyph index takes over that
    /// of `shown`, the window the view showed, where their glyphs agree.
    LayoutResult place_window_after(PagedWindow& window, const LayoutResult& shown) const;
    std::optional<double> caret_y(const Document& doc, const Caret& caret, double height) const override;
    std::optional<double> own_place_y(NodeId node) const override;
    std::optional<LayoutBox> block_box(NodeId node) const override;
    std::optional<LayoutBox> nearest_shown_block(const Document& doc, NodeId node) const override;

private:
    /// The whole spreads of the pages that show the band [top, bottom] of the column, with one more page on
    /// each side, placed as the whole pages place them.
    LayoutResult spreads_showing(double top, double bottom) const;

    LayoutResult column_;
    PageCut cut_;
    const PageMap& map_;
    PageSpec spec_;
};

/// The pages [window.first_page, window.end_page) of whole pages, as a view holds them: whatever stands on
/// their spreads, the glyphs numbered from the first that does, whose number among all it sets.
LayoutResult pages_of(const LayoutResult& whole, const PagedView& view, PagedWindow& window);

/// Where the window places a caret's line, where that is where the whole pages place it: its own glyph, the
/// line of a block without text, or the end of a block whose glyphs end within the window. `first_glyph` is
/// the number of the window's first glyph among all `glyph_count` of the pages: a block whose glyphs begin
/// with the window's, or end with them, stands whole within it where those are the first or the last of all.
std::optional<double> caret_y_in_window(const LayoutResult& window, const Caret& caret, double height,
                                        std::uint32_t first_glyph, std::uint32_t glyph_count);

}  // namespace quorvel::app
