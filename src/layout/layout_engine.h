#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "code/code_overlay.h"
#include "document/anchor_index.h"
#include "document/caret.h"
#include "document/document.h"
#include "document/folds.h"
#include "layout/collection_view.h"
#include "layout/height_hints.h"
#include "layout/layout_result.h"
#include "layout/layout_settings.h"
#include "layout/layout_work.h"
#include "layout/paginator.h"

namespace quorvel {

class ImageCache;

namespace flow {
struct Caches;
}

/// A horizontal stretch of the page.
struct Column {
    double x = 0;
    double width = 0;

    double right() const { return x + width; }
    Column indented(double left) const { return {x + left, width - left}; }
    Column inset(double each_side) const { return {x + each_side, width - 2 * each_side}; }
};

/// The long column of a view in pages, whose pieces hold their own glyphs: a paragraph set in a piece that
/// is laid out again reads its glyphs back from the piece of the view's last column,
/// `LayoutRequest::earlier`, that holds them.
/// How much of the long column of a view in pages a layout measures, where not all of it. Every piece down
/// to those of the blocks named, and `beyond` pixels of the column below the lower of them, is laid out;
/// below that, a piece that cannot be taken over from the column before lays out as many as `blocks` more
/// blocks, nearest first, and after them is stepped over on an estimate of its height by the length of its
/// text. A column that estimated a piece says so (`LayoutResult::settles_later`), and so does every one
/// that the blocks it may lay out run out in, so that the next such layout goes on from there.
struct PagesMeasured {
    /// The blocks, at any depth, that the view shows at its top and holds its caret in.
    std::array<NodeId, 2> through{kNoNode, kNoNode};
    double beyond = 0;
    std::size_t blocks = 0;
    /// Asked every few dozen of those blocks, where set: once it answers true, as once a key waits, the
    /// layout lays out no more of them and estimates the rest, so that the key waits for no more than those.
    std::function<bool()> input_waits{};
};

struct ColumnOfPages {
    double column_pitch = 0;  ///< How far apart the pages side by side that it is cut into will stand.
    /// Where set, the column is measured only so far: a view in pages whose width steps lays out the pages
    /// it shows and what stands above them, and steps over the rest on estimates.
    std::optional<PagesMeasured> measured{};
};

/// How one view wants a document laid out. Every pointer may be null.
struct LayoutRequest {
    double width = 0;
    std::string base_path{};  ///< What the relative sources of pictures and transclusions start from.
    LayoutViewport viewport{};
    /// Read to step over the blocks outside the viewport, and brought up to date.
    HeightHints* height_hints = nullptr;
    /// The blocks of a long flow that were never measured are stepped over out of the viewport on an
    /// estimate, taken from a block of their kind that was, until they come into it; so the first layout of
    /// a long document measures the band alone, and what lies beyond it stands where it only may.
    bool estimate_unmeasured = false;
    /// Beside those, the blocks out of the viewport that hold others, such as sections, lists and quotes, and
    /// were measured only at another width, are stepped over on estimates too, in any flow, so that a layout
    /// at a new width lays out the band and not every chapter of a document of chapters; the result then
    /// says so (`LayoutResult::settles_later`), and a layout that does not ask this measures them.
    bool estimate_holders = false;
    /// Where not 0, a layout that measures what such layouts estimated lays out about this many blocks below
    /// the band that hold no others, and steps over the rest of those estimated holders as a layout asking
    /// for them would, nearest first: the result then still `settles_later`, and the next such layout goes
    /// on from where this one stopped. So the measuring after a view's width steps falls in frames of a
    /// bounded cost, and a key pressed meanwhile waits for one of them.
    std::size_t measure_blocks = 0;
    /// A first look at a document whose height hints know nothing of it yet: the blocks of a long flow below
    /// the viewport are stepped over all at once, at the height of those above them, and get no boxes, so
    /// that the first screen need not wait for them. The result is then `rough`.
    bool rough_tail = false;
    const std::unordered_set<NodeId>* folded_sections = nullptr;
    const FoldMap* folds = nullptr;  ///< Of stretches and list items.
    const CollectionViews* collection_views = nullptr;
    const CodeOverlays* code_overlays = nullptr;
    NodeId cut = kNoNode;          ///< The node that the view is narrowed to.
    bool web_content = false;      ///< Long lists may be set in columns.
    bool hide_chrome = false;      ///< Reader mode: a notice stands for all page chrome.
    bool chrome_in_panel = false;  ///< A panel shows the `margin_chrome`, so the page does not.
    /// A row of a long table that the view keeps where it stands, as its last layout placed the table. Where
    /// a change moves that row, as a letter that moves a column moves the rows above it, the band goes with
    /// it: the view's top stands as far from the row's top as it did, and the result's band says where the
    /// view now is. Not where a block before the table's rows would come into the band, where it was or
    /// where it goes.
    HeldRow held_row{};
    /// A long table whose columns a change moves gives the heights that their new rooms give them first to
    /// the cells of the rows that the band may show, with those of the rows above them where no row is held,
    /// and leaves the others' for a later layout that does not ask this: the result then says so. A long cell
    /// in view has its lines broken only down to below the band, as its row's height is the plan's, and one
    /// whose row runs on far below the band keeps its height until then. Only the view's own layouts ask it,
    /// which a later one settles before it is read beyond the band.
    bool band_rows_first = false;
    /// Set on a layout that settles the rows a view's own layout left out: it measures every cell at its new
    /// room, but still breaks a long cell's lines only down to below the band, as the view's own layouts do,
    /// and says that it left rows out; the next layout that asks neither breaks the rest. So the two halves
    /// of the work fall in frames of their own, and input typed between them waits for one.
    bool cells_to_band = false;
    /// Where not 0, the measures of long cells that a layout settling the rows takes again at their new
    /// rooms break about this many lines in all: each stops at a place it keeps once they are broken, its
    /// cell keeps its height, and the result says so (`LayoutResult::cells_unsettled`), so that the next
    /// such layout goes on from there. Lines left to spare go to breaking ahead the lines below the band of
    /// a long cell placed down to there, into a table of its lines that the next layouts go on with, and
    /// that the layout placing the whole cell finds complete. So no frame that settles waits for the whole
    /// of a long cell.
    std::size_t measure_lines = 0;
    /// A caret whose line is wanted though it lie beyond the band, in a long cell whose lines the layout
    /// would otherwise break from the text's start down to it: its line is broken from the last start that
    /// the cell's measure kept before it, and its start noted, so that the caret's place is known.
    std::optional<Caret> caret_line{};
    /// The view's last layout, which the new one replaces: a long table whose rows have not moved takes
    /// their boxes from it rather than write them again, and leaves it empty; where it holds no such rows,
    /// the new layout writes its boxes into their room, and leaves it without boxes.
    LayoutResult* earlier = nullptr;
    /// Set for the long column that pages are cut from: its glyphs are held by its pieces and indexed only
    /// once they stand on the pages, and a paragraph set whole is kept as where its glyphs stand in its
    /// piece, so that an edit sets again only what it changed without a copy of any glyph of the rest.
    std::optional<ColumnOfPages> pages{};
    /// The view that the layout is for. What a layout sets is kept for the next layout of its own view, apart
    /// from what it keeps for a few others, so that views of one document that show different parts of it,
    /// as the tiles of a split may, do not each set again what the other's layout set.
    std::uint32_t view = 0;
    /// The places that links and transclusions name in the document laid out, kept with the view and brought
    /// up to date as it is edited; without it, a transclusion looks its target up through the document.
    AnchorIndex* anchors = nullptr;
};

/// Turns documents into positioned glyphs, pictures and boxes. It never fails. For one thread only.
class LayoutEngine {
public:
    /// Without an image cache every picture is a placeholder.
    LayoutEngine(FontSet& fonts, ImageCache* images);
    ~LayoutEngine();

    LayoutSettings settings;

    FontSet& fonts() const { return *fonts_; }
    void set_fonts(FontSet& fonts) { fonts_ = &fonts; }

    const DocStyle& style() const { return *style_; }

    /// The caller keeps the style alive; null selects the default style.
    void set_style(const DocStyle* style);

    /// Where the text stands in a view of this width.
    Column text_column(double width) const;

    LayoutResult layout(const Document& doc, const LayoutRequest& request);

    /// Asked now and then while a layout is at work: where it answers true, as once the program has been
    /// asked to end, the layout gives up at once and answers an empty result that says so (`stopped`), and
    /// forgets what it kept from the layouts before.
    void set_stop_asked(std::function<bool()> asked);

    /// Takes a layout that is no longer wanted, whose room the next layout fills instead of asking anew
    /// where it cannot fill the room of the view's last one: in a long document a layout records a box for
    /// every block, which is tens of megabytes. The next layout also writes its glyphs, links, line starts
    /// and their index into the room of those of a spent layout of a band.
    void recycle(LayoutResult&& spent);

    /// Whether the room of the glyphs of a spent layout of a whole document is kept for the next, as a
    /// letter typed in pages spends one: so that each letter does not have the system find and clear tens
    /// of megabytes anew.
    bool keeps_whole_room() const { return spare_whole_.capacity() > 0; }
    /// Lets that room go, as once typing pauses, so that a document at rest holds its glyphs once.
    void let_go_of_whole_room() { std::vector<PositionedGlyph>().swap(spare_whole_); }
    /// Whether the room of the lines of the pieces of a spent column for pages is kept for the next column,
    /// as each letter typed in pages spends one: so that a letter among tens of thousands of pieces writes
    /// their lines into memory it has rather than into pages that the system must find and clear anew.
    /// The room of the lists of role boxes that its pieces add to, of its line starts and of its tables'
    /// column handles is kept with it, for the same reason; the other lists of boxes (the tables' rules
    /// and fills among them) share their chunks with the next column instead.
    bool keeps_room_of_pieces() const
    {
        return spare_of_pieces_.lines.capacity() > 0 || !spare_of_pieces_.held.lines.empty();
    }
    /// How many records of boxes that room holds, over its lists of role boxes and of column handles.
    std::size_t boxes_kept_for_pieces() const;
    /// The bytes that the paragraphs kept set whole for the view laid out last hold, all told.
    std::size_t bytes_of_set_paragraphs() const;
    /// Lets that room go, as once typing pauses.
    void let_go_of_room_of_pieces() { spare_of_pieces_ = {}; }

    /// Gives back the room of a view's layout's boxes beyond what a flow of them makes, and that of the spare
    /// room the next layout may write in, where they hold blocks stepped over in runs, keeping every box they
    /// hold: so that a view whose input pauses holds them in room their own size, not in room that a first
    /// look filled with every block it measured, and no later key copies them. Where the view's room is to
    /// be handed on to its next layout, the spare, which would hold the same boxes again, is let go of.
    void fit_room_for_boxes(LayoutResult& layout);
    /// How many boxes the spare room, kept beside the views' layouts, holds room for.
    std::size_t spare_room_for_boxes() const { return spare_boxes_.capacity(); }

    const LayoutWork& work() const;

private:
    LayoutResult lay_out(const Document& doc, const LayoutRequest& request);

    /// The room into which a new layout writes its boxes; of a band, none that its latest layouts leave
    /// mostly empty.
    LayoutBoxes room_for_boxes(LayoutResult* earlier, bool band);
    /// Whether the room of the boxes of a view's last layout is handed on to its next layout of a band as
    /// it is, after it gives back what the latest layouts left empty, or not at all.
    enum class BoxRoom { AsItIs, Fitted, NotHandedOn };
    BoxRoom box_room_of(const LayoutResult& earlier) const;

    /// What a spent layout of a band leaves for the next to write its glyphs, lines and index into, which it
    /// would otherwise grow afresh, from memory given back to the system and asked for again.
    struct SpareRoom {
        std::vector<PositionedGlyph> glyphs;
        std::vector<GlyphRun> lines;
        std::vector<std::uint32_t> glyph_order;
        std::vector<GlyphRun> node_runs;
        std::vector<GlyphRun> link_runs;
        std::vector<std::string> links;
        std::vector<LineStart> line_starts;
        std::vector<GlyphRun> line_start_runs;
    };

    /// How many of each of those a layout wrote.
    struct RoomUsed {
        std::uint64_t generation = 0;  ///< Of the layout; 0 for none.
        std::size_t glyphs = 0;
        std::size_t lines = 0;
        std::size_t glyph_order = 0;
        std::size_t node_runs = 0;
        std::size_t link_runs = 0;
        std::size_t links = 0;
        std::size_t line_starts = 0;
        std::size_t line_start_runs = 0;
        std::size_t boxes = 0;
    };

    /// Hands a new layout the spare room, emptied.
    void lend_spare_room(LayoutResult& result);
    /// Hands a new column for pages the room a spent one left, emptied.
    void lend_room_of_pieces(LayoutResult& result);
    /// Keeps the room of a spent column for pages for the next, where it is more than the room kept.
    void keep_room_of_pieces(LayoutResult& spent);
    /// Notes how much of each room a layout of a band wrote.
    void note_room_used(const LayoutResult& result);
    /// Whether room for this many boxes is more than four times what the latest layouts of a band but the
    /// one numbered `besides` wrote, and so more than the next layouts need.
    bool too_roomy_for_boxes(std::size_t capacity, std::uint64_t besides) const;

    FontSet* fonts_;
    ImageCache* images_;
    const DocStyle* style_;
    std::unique_ptr<flow::Caches> caches_;
    LayoutBoxes spare_boxes_;
    SpareRoom spare_;
    std::vector<PositionedGlyph> spare_whole_;  ///< See `keeps_whole_room`.
    /// What a spent column for pages leaves the next, emptied: see `keeps_room_of_pieces`.
    struct SpareOfPieces {
        StandingList<PieceLines> lines;
        std::array<std::vector<RoleBox>, 4> role_boxes;  ///< Those of the lists of role boxes.
        std::vector<LineStart> line_starts;
        StandingList<ColumnHandle> column_handles;
        /// The lines of the pieces of the column spent last, kept whole rather than emptied: where the next
        /// column takes over a stretch of lines from the column after that one, the lines here at the same
        /// places mostly hold the very glyphs and summaries, so that taking these lines' holds over and
        /// writing the lines taken over into them counts no hold up, and emptying them later counts none
        /// down, where copying would count each up and letting the spent lines go each down again. Where
        /// the column before took a run of its lines over as one from the column held, the lines held
        /// there are those lines as they stand, but for how they are numbered.
        HeldLines held;
    };
    SpareOfPieces spare_of_pieces_;
    /// What the latest two layouts of a band wrote, the latest first, which the next ones are like: a first
    /// look notes every line of the blocks that it measures below its band, and no layout of the band after
    /// it needs room for as many. Two, as the two views of a split are laid out in turn.
    std::array<RoomUsed, 2> latest_{};
};

/// A generation that no layout has had yet, for one made from another, as a window of pages is.
std::uint64_t fresh_generation();

}  // namespace quorvel
