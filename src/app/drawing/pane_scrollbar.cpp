#include "app/drawing/pane_scrollbar.h"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "app/drawing/overlay_canvas.h"
#include "app/drawing/pane_overlays.h"
#include "app/drawing/split_chrome.h"
#include "app/hypertext/margin_marks.h"
#include "app/prompts/find_bar.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/views/folds.h"
#include "app/views/scrolling.h"
#include "app/views/view_layout.h"
#include "app/views/view_slots.h"
#include "app/windows/window_stack.h"
#include "layout/caret_geometry.h"
#include "layout/drawing/window_copies.h"
#include "layout/glyph_runs.h"
#include "ui/core/chrome_metrics.h"

namespace quorvel::app {
namespace {

constexpr Rgba kTopHeadingMark{25, 90, 170};
constexpr Rgba kSubheadingMark{140, 160, 190};
constexpr Rgba kFindMark{200, 120, 40};
constexpr Rgba kCaretMark{40, 140, 70};
constexpr Rgba kReplyMark{204, 94, 12};
constexpr Rgba kReplyMarkEdge{255, 178, 48};
constexpr std::size_t kMaxFindMarks = 48;

/// The height that the whole track stands for.
double content_height(App& app, const Pane& pane)
{
    return std::max(pane.layout.height,
                    static_cast<double>(std::max(pane.view_h, 1)) + pane_max_scroll(app, pane));
}

/// The row of the track that a y of the content falls in: never the first or the last, which the track's
/// edges take.
struct TrackRows {
    double content = 0;
    int rows = 0;

    int of(double y) const
    {
        const auto row = static_cast<int>(std::clamp(y / content, 0.0, 1.0) * static_cast<double>(rows - 1));
        return std::clamp(row, 1, std::max(rows - 2, 1));
    }
};

/// Finds the marks of one view on its track, in the order they are painted.
class TrackMarks {
public:
    TrackMarks(App& app, Pane& pane)
        : app_(app), pane_(pane), doc_(doc_of(app, pane)), track_(pane_scrollbar_track(pane)),
          content_(content_height(app, pane))
    {
        if (cache().layout != pane.layout.generation)
            take_new_layout();
    }

    /// Brings the headings' marks up to date, and answers the number they were found under; 0 for none.
    std::uint64_t headings()
    {
        // The marks of a long document wait for the first count of its outline, made apart.
        if (cache().layout == 0 && outline_being_counted())
            return 0;
        if (cache().layout == 0)
            rebuild(nullptr);
        if (cache().track_rows != track_.h || cache().content != content_)
            find_shown_headings();
        return cache().shown_number;
    }

    /// The headings' marks, which the picture of the track holds.
    std::vector<TrackMark> heading_marks() const
    {
        std::vector<TrackMark> marks;
        marks.reserve(cache().shown.size());
        for (const SectionMark& shown : cache().shown)
            marks.push_back(
                {row_of(shown.y),
                 (shown.level <= 1 ? kTopHeadingMark : kSubheadingMark).with_alpha(Rgba::kOpaque)});
        return marks;
    }

    /// The marks of the passages of a view's bookmarks or annotations, found again only where the layout,
    /// the marks or the track changed since `kept` was found.
    template <typename Mark>
    void passages(PageMarks<Mark>& page_marks, PassageTrackMarks& kept)
    {
        const PassageTrackMarks::Key key{pane_.layout.generation,
                                         page_marks.buffer,
                                         page_marks.generation,
                                         page_marks.tick,
                                         page_marks.marks.size(),
                                         track_.h,
                                         content_,
                                         app_.style.bookmark.with_alpha(Rgba::kOpaque)};
        if (!(kept.key == key)) {
            kept.marks = passage_marks(page_marks, key.color);
            kept.key = key;
        }
        if (kept.marks.empty())
            return;
        // Each list holds no two alike in a row, so only where it meets the marks before may one repeat.
        const bool repeats = !marks_.empty() && marks_.back() == kept.marks.front();
        marks_.insert(marks_.end(), kept.marks.begin() + (repeats ? 1 : 0), kept.marks.end());
    }

    void fresh_node(NodeId node)
    {
        constexpr int kMaxDescents = 3;
        for (int i = 0; i < kMaxDescents && !node_y(node) && !doc_.get(node).children.empty(); ++i)
            node = doc_.get(node).children.front();
        mark(node_y(node), app_.style.fresh_mark);
    }

    /// The matches stand where the caret would if it were at their starts, in the band or out of it.
    void find_hits(std::span<const Selection> hits)
    {
        std::vector<KeptTextPlace>& kept = cache().find_hits;
        kept.resize(hits.size());
        for (std::size_t i = 0; i < hits.size(); ++i)
            mark(shown_y(placed(kept[i], hits[i].anchor)), kFindMark);
    }

    void caret(const Caret& place) { mark(shown_y(placed(cache().caret, place)), kCaretMark); }

    void reply_target()
    {
        const std::optional<double> y =
            app_.reply_anchor_y >= 0 ? app_.reply_anchor_y : node_y(app_.reply_node);
        if (!y)
            return;
        mark(*y - 2, kReplyMarkEdge);
        mark(*y, kReplyMark);
        mark(*y + 2, kReplyMarkEdge);
    }

    /// The marks found since the last call.
    std::vector<TrackMark> take() { return std::exchange(marks_, {}); }

private:
    SectionMarkCache& cache() { return pane_.section_marks; }
    const SectionMarkCache& cache() const { return pane_.section_marks; }

    bool outline_being_counted()
    {
        const DocBuffer& buffer = buf(app_, pane_.buffer);
        return &doc_ == &buffer.doc && buffer.first_counts != nullptr;
    }

    /// A keystroke that leaves every block where it was, as most do, leaves the marks as they were.
    void take_new_layout()
    {
        if (cache().layout != 0 && section_marks_hold(cache().basis, doc_, pane_.layout, inputs())) {
            cache().layout = pane_.layout.generation;
            // Without marks the basis keeps no boxes, so the nodes may lie elsewhere now.
            if (cache().basis.markless)
                cache().positions.reset();
            return;
        }
        // Else the marks follow the edit where they can: only the parts of the document that it changed,
        // or that the new layout put elsewhere than moved down the page, are read again.
        if (cache().layout != 0 && follow_section_marks(cache().basis, doc_, pane_.layout, inputs())) {
            cache().layout = pane_.layout.generation;
            cache().basis = section_mark_basis(doc_, pane_.layout, inputs());
            cache().positions.reset();
            cache().track_rows = 0;
            return;
        }
        cache() = {};
    }

    /// A long document has many headings to a row of the track, of which only the last would show; which
    /// they are is kept while the marks and the track stay as they are.
    void find_shown_headings()
    {
        std::vector<SectionMark>& shown = cache().shown;
        shown.clear();
        // Each mark is shown unless the one after it falls in its row. A long document has a million, so
        // the walk holds only what the rows are reckoned from.
        const TrackRows rows{content_, track_.h};
        const auto row = [&rows](double y) { return rows.of(y); };
        if (pane_.section_memo.for_each_last_in_row(
                row, [&](const SectionMark& mark) { shown.push_back(mark); })) {
            note_shown();
            return;
        }
        SectionMark last;
        int last_row = -1;
        // Inlined into the walk, which calls it for every mark.
        pane_.section_memo.for_each_mark([&](const SectionMark& mark) __attribute__((always_inline)) {
            const int row = rows.of(mark.y);
            if (row != last_row && last_row >= 0)
                shown.push_back(last);
            last = mark;
            last_row = row;
        });
        if (last_row >= 0)
            shown.push_back(last);
        note_shown();
    }

    void note_shown()
    {
        cache().track_rows = track_.h;
        cache().content = content_;
        cache().shown_number = new_picture_number();
    }

    void rebuild(NodePositions* positions)
    {
        cache().track_rows = 0;
        cache().layout = pane_.layout.generation;
        // The memo keeps the marks, most of them in its pieces.
        build_section_marks(doc_, pane_.layout, inputs(), positions);
        cache().basis = section_mark_basis(doc_, pane_.layout, inputs());
    }

    SectionMarkInputs inputs() const
    {
        // The views of one document count its sections once for all of them.
        DocBuffer* const buffer = find_buf(app_, pane_.buffer);
        return {&pane_.height_hints, folded_sections_of(app_, pane_),
                static_cast<double>(body_font(app_, pane_).height()), &pane_.section_memo,
                buffer && &doc_ == &buffer->doc ? &buffer->outline : nullptr};
    }

    const TextPlace& placed(KeptTextPlace& kept, const Caret& place)
    {
        if (kept.layout != pane_.layout.generation || !(kept.caret == place))
            kept = {.layout = pane_.layout.generation, .caret = place, .place = {.line = caret_y(place)}};
        // A line in the view lies in a block that reaches into it, so its block is looked for only when the
        // line lies out of the view, as it seldom does while the caret moves.
        if (!kept.place.block_found && !(kept.place.line && in_view(*kept.place.line, *kept.place.line)))
            find_block(place, kept.place);
        return kept.place;
    }

    std::optional<double> caret_y(const Caret& place) const
    {
        const CaretScreenPos pos = caret_screen_pos(pane_.layout, place, 0, 1);
        return pos.valid ? std::optional(pos.y) : std::nullopt;
    }

    /// The block that holds a place, or the nearest around it, as the marks place it.
    void find_block(const Caret& place, TextPlace& found)
    {
        found.block_found = true;
        // The box of the block, where the layout has one, is where the marks' walk places it; the walk is
        // made only for a block without one.
        if (const std::optional<LayoutBox> box = block_box(pane_.layout, place.node)) {
            found.block = box->y;
            found.block_bottom = box->y + box->h;
            return;
        }
        for (NodeId node = place.node; !found.block && doc_.has(node); node = doc_.get(node).parent)
            found.block = node_y(node);
        found.block_bottom = found.block.value_or(0);
    }

    /// Whether something from `top` to `bottom` reaches into the view.
    bool in_view(double top, double bottom) const
    {
        return bottom >= pane_.scroll_y &&
               top <= pane_.scroll_y + static_cast<double>(std::max(pane_.view_h, 1));
    }

    /// At its line where its block reaches into the view, whose lines every layout of the view sets; else at
    /// the top of its block. Out of the view, whether a layout set the lines of a block or only stepped over
    /// it, or over a block around it, depends on what the view laid out before, and so would the mark.
    std::optional<double> shown_y(const TextPlace& place) const
    {
        if (place.line && (!place.block_found || (place.block && in_view(*place.block, place.block_bottom))))
            return place.line;
        return place.block ? place.block : place.line;
    }

    std::optional<double> node_y(NodeId node)
    {
        if (!cache().positions)
            rebuild(&cache().positions.emplace());
        return cache().positions->find(node);
    }

    int row_of(double y) const { return TrackRows{content_, track_.h}.of(y); }

    /// A mark on the row and in the colour of the one before it paints what that one painted, as thousands of
    /// marks of a long page do on a track of a few hundred rows, and is left out.
    static void add_mark(std::vector<TrackMark>& marks, const TrackMark& mark)
    {
        if (marks.empty() || marks.back() != mark)
            marks.push_back(mark);
    }

    void mark(std::optional<double> y, Rgba color)
    {
        if (y)
            add_mark(marks_, {row_of(*y), color.with_alpha(Rgba::kOpaque)});
    }

    /// Where the passages begin, each in its row; a passage that the layout places nowhere at its nearest
    /// block around that has a place.
    template <typename Mark>
    std::vector<TrackMark> passage_marks(PageMarks<Mark>& page_marks, Rgba color)
    {
        std::vector<TrackMark> marks;
        const std::vector<CaretScreenPos>& starts =
            passage_starts(page_marks.marks, page_marks.on_track, pane_.layout, 1);
        const TrackRows rows{content_, track_.h};
        // All are of one colour, so a mark repeats the one before where it falls in its row.
        int last_row = -1;
        for (std::size_t index = 0; index < starts.size(); ++index) {
            double y = starts[index].y;
            if (!starts[index].valid) {
                std::optional<double> placed;
                for (NodeId node = page_marks.marks[index].passage.anchor.node; !placed && doc_.has(node);
                     node = doc_.get(node).parent)
                    placed = node_y(node);
                if (!placed)
                    continue;
                y = *placed;
            }
            if (const int row = rows.of(y); row != last_row) {
                marks.push_back({row, color});
                last_row = row;
            }
        }
        return marks;
    }

    App& app_;
    Pane& pane_;
    const Document& doc_;
    Rect track_;
    double content_;
    std::vector<TrackMark> marks_;
};

/// The marks other than the headings', under the thumb.
void find_marks(App& app, int view, TrackMarks& marks)
{
    Pane& pane = app.panes[view];
    if (bookmark_marks_fresh(pane))
        marks.passages(pane.bookmark_marks, pane.section_marks.bookmarks);
    if (annotation_marks_fresh(pane))
        marks.passages(pane.annotation_marks, pane.section_marks.annotations);
    if (const DocBuffer* buffer = find_buf(app, pane.buffer))
        for (NodeId node : buffer->observation.new_items)
            marks.fresh_node(node);
    if (view != app.focus)
        return;
    if (is_find_prompt(app.prompt.kind) && !app.prompt.text.empty())
        marks.find_hits(find_hits(app, pane, 0, kMaxFindMarks));
    marks.caret(pane.sel.active);
}

ScrollbarLook scrollbar_look(App& app, int view)
{
    Pane& pane = app.panes[view];
    const Rect track = pane_scrollbar_track(pane);
    const auto y = static_cast<int>(app.pointer_y);
    const bool dragged = app.pane_thumb_drag && app.pane_thumb_slot == view;
    const bool hovered =
        track.contains(static_cast<int>(app.pointer_x), y) && canvas_hover(app, window_of_view(app, view));
    const Rgba color = dragged || hovered ? theme::palette().track_hot : theme::palette().track;

    TrackMarks marks(app, pane);
    ScrollbarLook look;
    look.track = {track.w, track.h, color, app.view_settings.heading_ticks ? marks.headings() : 0};
    find_marks(app, view, marks);
    look.under_thumb = marks.take();
    const SDL_Rect thumb = pane_scrollbar_thumb(app, pane).rect;
    look.thumb = {thumb.x, thumb.y, thumb.w, thumb.h};
    const bool on_thumb = hovered && y >= thumb.y && y < thumb.y + thumb.h;
    look.hot = dragged ? theme::Hot::Drag : on_thumb ? theme::Hot::Hover : theme::Hot::Idle;
    if (is_reply_target(app, pane))
        marks.reply_target();
    look.over_thumb = marks.take();
    return look;
}

/// Marks of one colour in a row are painted in one call, as a long document has hundreds on its track.
void paint_marks(SDL_Renderer* sdl, const Rect& track, std::span<const TrackMark> marks)
{
    std::vector<SDL_FRect> rects;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        rects.push_back(float_rect({track.x + 1, track.y + marks[i].row - 1, track.w - 2, 2}));
        if (i + 1 < marks.size() && marks[i + 1].color == marks[i].color)
            continue;
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl, marks[i].color.r, marks[i].color.g, marks[i].color.b, Rgba::kOpaque);
        SDL_RenderFillRects(sdl, rects.data(), static_cast<int>(rects.size()));
        rects.clear();
    }
}

void paint_track(App& app, const Rect& track, const TrackLook& look, std::span<const TrackMark> headings)
{
    SDL_Renderer* sdl = app.sdl_renderer;
    paint(sdl, track, look.color);
    theme::bevel(sdl, sdl_rect(track), theme::Bevel::Sunken);
    paint_marks(sdl, track, headings);
}

std::vector<TrackMark> heading_marks(App& app, Pane& pane, const TrackLook& look)
{
    return look.headings == 0 ? std::vector<TrackMark>{} : TrackMarks(app, pane).heading_marks();
}

/// Paints the track into its picture. False, with the picture let go, when there is no texture for it.
bool paint_track_picture(App& app, Pane& pane, const Rect& track, const TrackLook& look)
{
    ScrollbarPicture& picture = pane.scrollbar;
    const bool fits = picture.track_look.w == look.w && picture.track_look.h == look.h;
    if (!paint_picture_of(app.sdl_renderer, picture.track, fits, track,
                          [&] { paint_track(app, track, look, heading_marks(app, pane, look)); })) {
        picture.track_look = {};
        return false;
    }
    picture.track_look = look;
    return true;
}

/// The headings' marks stay inside the track, and its fill covers it whole, so a copy of its picture is
/// what painting it would leave.
void draw_track(App& app, Pane& pane, const Rect& track, const TrackLook& look)
{
    if (pane.scrollbar.track && pane.scrollbar.track_look == look) {
        const SDL_FRect to = float_rect(track);
        SDL_RenderTexture(app.sdl_renderer, pane.scrollbar.track.get(), nullptr, &to);
        return;
    }
    if (paint_track_picture(app, pane, track, look)) {
        const SDL_FRect to = float_rect(track);
        SDL_RenderTexture(app.sdl_renderer, pane.scrollbar.track.get(), nullptr, &to);
        return;
    }
    paint_track(app, track, look, heading_marks(app, pane, look));
}

void draw_thumb(SDL_Renderer* sdl, const SDL_Rect& thumb, theme::Hot hot)
{
    constexpr int kMinHeightForGrip = 24;
    theme::draw_scroll_thumb(sdl, thumb, hot);
    if (thumb.h < kMinHeightForGrip)
        return;
    for (int offset : {-3, 0, 3}) {
        const int y = thumb.y + thumb.h / 2 + offset;
        theme::hline(sdl, thumb.x + 3, thumb.x + thumb.w - 4, y, theme::palette().shadow);
        theme::hline(sdl, thumb.x + 3, thumb.x + thumb.w - 4, y + 1, theme::palette().light);
    }
}

void draw_scrollbar(App& app, Pane& pane, const ScrollbarLook& look)
{
    SDL_Renderer* sdl = app.sdl_renderer;
    const Rect track = pane_scrollbar_track(pane);
    draw_track(app, pane, track, look.track);
    paint_marks(sdl, track, look.under_thumb);
    draw_thumb(sdl, sdl_rect(look.thumb), look.hot);
    paint_marks(sdl, track, look.over_thumb);
}

}  // namespace

Rect pane_scrollbar_track(const Pane& pane)
{
    return {pane.view_x + (pane.scrollbar_left ? 0 : pane.view_w) - kSbW, pane.view_y, kSbW,
            std::max(pane.view_h, 1)};
}

theme::ScrollThumb pane_scrollbar_thumb(App& app, const Pane& pane)
{
    constexpr double kMinThumbHeight = 20;
    const Rect track = pane_scrollbar_track(pane);
    const auto height = static_cast<double>(track.h);
    const double length =
        std::min(std::max(height / content_height(app, pane) * height, kMinThumbHeight), height);
    const double max_scroll = pane_max_scroll(app, pane);
    const double share = max_scroll > 0 ? std::clamp(pane.scroll_y / max_scroll, 0.0, 1.0) : 0;
    const double range = height - length;
    return {{track.x + 1, track.y + static_cast<int>(share * range), track.w - 2, static_cast<int>(length)},
            static_cast<float>(range)};
}

void draw_pane_scrollbar(App& app, int view)
{
    Pane& pane = app.panes[view];
    draw_scrollbar(app, pane, scrollbar_look(app, view));
    note_drawn(app.window_copies, pane_scrollbar_track(pane));
}

void show_pane_scrollbar(App& app, int view)
{
    Pane& pane = app.panes[view];
    ScrollbarPicture& picture = pane.scrollbar;
    ScrollbarLook look = scrollbar_look(app, view);
    if (picture.number == 0 || !(look == picture.look)) {
        picture.look = std::move(look);
        picture.number = new_picture_number();
    }
    // The window may show the scrollbar as it is already.
    if (!picture_rows_to_copy(app.window_copies, picture.number, pane_scrollbar_track(pane)).empty())
        draw_scrollbar(app, pane, picture.look);
}

}  // namespace quorvel::app
