#include "app/input/navigation_keys.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <unordered_set>

#include "app/commands/command_dispatch.h"
#include "app/history/back_forward.h"
#include "app/input/cursor_and_blink.h"
#include "app/input/focused_edit.h"
#include "app/input/key_press.h"
#include "app/input/system_input.h"
#include "app/reading/paged_view.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/views/edit_permission.h"
#include "app/views/folds.h"
#include "app/views/scrolling.h"
#include "app/views/view_layout.h"
#include "app/views/view_slots.h"
#include "app/windows/window_pointer.h"
#include "editing/block_editing.h"
#include "editing/caret_motion.h"
#include "editing/section_editing.h"
#include "layout/caret_geometry.h"
#include "layout/vertical_motion.h"

namespace quorvel::app {
namespace {

constexpr double kSameLineTolerance = 2;
constexpr double kLandingLine = 0.15;  ///< Where in the view the caret lands after a page step.
constexpr double kLinesPerScroll = 2;

Caret caret_before(const PositionedGlyph& glyph)
{
    return {glyph.node, glyph.span, glyph.offset};
}

/// One press of a navigation key in the focused view.
class Navigation {
public:
    Navigation(App& app, Modifiers held)
        : app_(app), pane_(focused_pane(app)), doc_(doc_of(app, pane_)), caret_(pane_.sel.active), held_(held)
    {
    }

    void home()
    {
        if (alt_without_ctrl()) {
            execute_command(app_, UiCommand::Home);
        } else if (held_.ctrl || browsing(app_)) {
            move_to_document_edge(-1);
            finish();
            if (!pane_.paged_live)
                scroll_view_to(app_, pane_, 0);
        } else {
            lay_out_caret_line(app_, pane_);
            move_to_line_start();
            finish();
        }
    }

    /// Like Ctrl+Home, Ctrl+End shows the page's margin beyond its last line, which scrolling to the caret
    /// would leave out.
    void end()
    {
        const bool whole_document = held_.ctrl || browsing(app_);
        if (whole_document) {
            move_to_document_edge(+1);
        } else {
            lay_out_caret_line(app_, pane_);
            move_to_line_end();
        }
        finish();
        if (whole_document && !pane_.paged_live)
            scroll_view_to(app_, pane_, pane_max_scroll(app_, pane_));
    }

    /// `direction` is -1 or +1, here and below.
    void page(int direction)
    {
        const SDL_Point mouse = mouse_position();
        if (float_page_scroll(app_, mouse.x, mouse.y, direction < 0))
            return;
        const auto height = static_cast<double>(pane_.view_h);
        if (pane_.paged_live) {
            // On the first or the last spread the page stays, and so does the caret, which is already on it.
            if (!page_turn(app_, pane_, direction))
                return;
            ensure_virtual_layout(app_, pane_);
        } else {
            scroll_view_to(app_, pane_, page_step_scroll(app_, pane_, direction < 0));
        }
        move_to_height(pane_.scroll_y + kLandingLine * height);
        collapse_unless_extending();
        reset_blink(app_);
    }

    void sideways(int direction)
    {
        const bool left = direction < 0;
        if (alt_without_ctrl()) {
            go_back_or_forward(app_, direction);
            return;
        }
        if (held_.ctrl)
            (left ? move_word_left : move_word_right)(doc_, caret_);
        else if (!(left ? move_left : move_right)(doc_, caret_))
            move_to_neighbour_block(direction);
        finish();
    }

    void vertically(int direction)
    {
        if (held_.alt) {
            move_content(direction);
        } else if (reads_by_scrolling() && !held_.shift) {
            scroll_view_to(app_, pane_,
                           pane_.scroll_y + static_cast<double>(direction) * kLinesPerScroll * line_height());
        } else {
            // The line to move from may lie far from the view, as the head of a selection of everything does.
            lay_out_caret_line(app_, pane_);
            if (!(direction < 0 ? move_up : move_down)(doc_, pane_.layout, caret_, pane_.goal_x))
                move_to_neighbour_block(direction);
            finish();
        }
    }

private:
    bool alt_without_ctrl() const { return held_.alt && !held_.ctrl; }
    bool reads_by_scrolling() const { return browsing(app_) && !pane_.paged_live; }

    double line_height() const
    {
        return static_cast<double>(
            (pane_.layout.fonts ? *pane_.layout.fonts : app_.fonts).pick(FontRole::regular).height());
    }

    void collapse_unless_extending()
    {
        if (!held_.shift)
            pane_.sel.anchor = caret_;
    }

    void finish()
    {
        collapse_unless_extending();
        scroll_caret_into_view(app_, pane_);
        reset_blink(app_);
    }

    /// The text blocks that the view shows, in order: one that a fold hides would take letters that no one
    /// sees.
    std::vector<NodeId> shown_text_blocks() const
    {
        return text_nodes_except(doc_, blocks_out_of_sight(doc_, view_folds(app_, pane_)));
    }

    /// From a caret that a fold has come to hide too, the way leads out to the text around the fold.
    void move_to_neighbour_block(int direction)
    {
        const std::vector<NodeId> blocks = text_nodes_except(doc_, {});
        const std::vector<NodeId> shown_list = shown_text_blocks();
        const std::unordered_set<NodeId> shown(shown_list.begin(), shown_list.end());
        const auto at = std::ranges::find(blocks, caret_.node);
        if (at == blocks.end())
            return;
        if (direction > 0) {
            const auto next =
                std::find_if(at + 1, blocks.end(), [&](NodeId id) { return shown.contains(id); });
            if (next != blocks.end())
                caret_ = {.node = *next};
        } else {
            const auto before = std::find_if(std::make_reverse_iterator(at), blocks.rend(),
                                             [&](NodeId id) { return shown.contains(id); });
            if (before != blocks.rend())
                caret_ = caret_at_end(doc_.get(*before));
        }
    }

    /// The start of the first text block that the view shows, or the end of the last.
    void move_to_document_edge(int direction)
    {
        const NodeId shown = text_block_in_sight(doc_, view_folds(app_, pane_),
                                                 direction < 0 ? DocumentEnd::First : DocumentEnd::Last);
        if (shown != kNoNode)
            caret_ = direction < 0 ? Caret{.node = shown} : caret_at_end(doc_.get(shown));
    }

    std::optional<double> caret_baseline() const
    {
        const CaretScreenPos position = caret_screen_pos(pane_.layout, caret_, 0, line_height());
        return position.valid ? std::optional(position.y) : std::nullopt;
    }

    /// Of the glyphs of the caret's block on a baseline, the one that no later one beats.
    template <typename Beats>
    const PositionedGlyph* best_on_line(double baseline, Beats beats) const
    {
        const PositionedGlyph* best = nullptr;
        for (const PositionedGlyph& glyph : pane_.layout.glyphs) {
            const bool on_line =
                glyph.node == caret_.node && std::abs(glyph.y - baseline) <= kSameLineTolerance;
            if (on_line && (!best || beats(glyph, *best)))
                best = &glyph;
        }
        return best;
    }

    void move_to_line_start()
    {
        const auto further_left = [](const auto& glyph, const auto& best) { return glyph.x < best.x; };
        const auto baseline = caret_baseline();
        if (!baseline)
            caret_ = {.node = caret_.node};
        else if (const PositionedGlyph* first = best_on_line(*baseline, further_left))
            caret_ = caret_before(*first);
    }

    void move_to_line_end()
    {
        const auto further_right = [](const auto& glyph, const auto& best) {
            return glyph.line_end ? glyph.x > best.x : glyph.x >= best.x;
        };
        const auto baseline = caret_baseline();
        if (const PositionedGlyph* last = baseline ? best_on_line(*baseline, further_right) : nullptr) {
            caret_ = caret_before(*last);
            // The place behind the space at which a line wraps is the start of the next line.
            const PositionedGlyph* const next = last == &pane_.layout.glyphs.back() ? nullptr : last + 1;
            const bool wraps =
                last->code_point == U' ' && next && next->node == last->node && next->y > last->y;
            caret_.offset += last->line_end || wraps ? 0 : 1;
        }
    }

    /// In pages the caret stays on the spread turned to: the glyph nearest the height may be on the next.
    void move_to_height(double y)
    {
        if (pane_.paged_live) {
            caret_ = spread_landing(doc_, pane_, y).value_or(caret_);
            return;
        }
        const PositionedGlyph* nearest = nullptr;
        for (const PositionedGlyph& glyph : pane_.layout.glyphs) {
            if (glyph.node != kNoNode && (!nearest || std::abs(glyph.y - y) < std::abs(nearest->y - y)))
                nearest = &glyph;
        }
        if (nearest)
            caret_ = caret_before(*nearest);
    }

    /// With Shift the section moves, both ways, as the menus say beside Move Section Up and Down.
    void move_content(int direction)
    {
        const auto move_section = [direction](Document& doc, Selection& at) {
            return (direction < 0 ? move_section_up : move_section_down)(doc, at.active);
        };
        const auto move_block = [direction](Document& doc, Selection& at) {
            return (direction < 0 ? move_block_up : move_block_down)(doc, at.active.node);
        };
        if (held_.shift) {
            if (edit_focused(app_, move_section, AfterEdit::KeepSelection))
                flash_status(app_, direction < 0 ? "Section moved up" : "Section moved down");
        } else if (direction < 0 && browsing(app_)) {
            execute_command(app_, UiCommand::Up);
        } else {
            edit_focused(app_, move_block, AfterEdit::KeepSelection);
        }
    }

    App& app_;
    Pane& pane_;
    const Document& doc_;
    Caret& caret_;
    Modifiers held_;
};

struct NavigationKey {
    SDL_Keycode key;
    void (*move)(Navigation&);
};

constexpr NavigationKey kNavigationKeys[] = {
    {SDLK_HOME, [](Navigation& navigation) { navigation.home(); }},
    {SDLK_END, [](Navigation& navigation) { navigation.end(); }},
    {SDLK_PAGEUP, [](Navigation& navigation) { navigation.page(-1); }},
    {SDLK_PAGEDOWN, [](Navigation& navigation) { navigation.page(+1); }},
    {SDLK_LEFT, [](Navigation& navigation) { navigation.sideways(-1); }},
    {SDLK_RIGHT, [](Navigation& navigation) { navigation.sideways(+1); }},
    {SDLK_UP, [](Navigation& navigation) { navigation.vertically(-1); }},
    {SDLK_DOWN, [](Navigation& navigation) { navigation.vertically(+1); }},
};

}  // namespace

bool handle_nav_key(App& app, const KeyPress& press)
{
    const auto row = std::ranges::find(kNavigationKeys, press.key, &NavigationKey::key);
    if (row == std::end(kNavigationKeys))
        return false;
    Navigation navigation(app, press.held);
    row->move(navigation);
    return true;
}

bool is_navigation_key(SDL_Keycode key)
{
    return std::ranges::find(kNavigationKeys, key, &NavigationKey::key) != std::end(kNavigationKeys);
}

void scroll_view_to(App& app, Pane& pane, double y)
{
    pane.scroll_y = std::max(std::min(y, pane_max_scroll(app, pane)), 0.0);
    ensure_virtual_layout(app, pane);
}

}  // namespace quorvel::app
