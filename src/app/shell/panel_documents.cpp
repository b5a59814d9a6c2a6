#include "app/shell/panel_documents.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include "app/shell/app.h"
#include "app/shell/document_loading.h"
#include "app/views/text_zoom.h"
#include "app/views/view_slots.h"
#include "app/windows/window_hit_test.h"
#include "app/windows/window_pointer.h"
#include "layout/caret_geometry.h"
#include "layout/glyph_runs.h"
#include "markup/markup.h"

namespace quorvel::app {
namespace {

constexpr int kMinLayoutWidth = 120;
constexpr float kTargetShareFromTop = 0.25f;

constexpr std::string_view kShortHelp = "# quorvel help\n\n"
                                        "The full reference is `examples/help.md` in the data directory "
                                        "(`quorvel --show-paths`, `--data-dir`).\n\n"
                                        "Press **F1** or **Esc** to close.\n";

LayoutResult lay_out_for(App& app, WindowKind kind, const Document& doc, FontSet& fonts)
{
    const int width = std::max(float_client_rect(app, app.tool(kind)).w, kMinLayoutWidth);
    const FontScope scope(app, fonts);
    return app.layout.layout(doc, {.width = static_cast<float>(width)});
}

// The Context window lays out the band around what it shows, as a view does, and steps over the rest on the
// heights it measured before: a preview of a long document made again at each letter costs its band.
constexpr double kMinBandMargin = 800;
constexpr double kBandMarginInViews = 1.5;
/// How near to the edge of its band the window may come before the band is laid out again.
constexpr double kBandEdge = 64;
constexpr int kMostBandSteps = 4;

double context_client_height(App& app)
{
    return static_cast<double>(std::max(float_client_rect(app, app.tool(WindowKind::Context)).h, 1));
}

bool band_holds(App& app, double scroll)
{
    const LayoutResult& layout = app.context.layout;
    return !layout.partial || (scroll - kBandEdge >= layout.band_top &&
                               scroll + context_client_height(app) + kBandEdge <= layout.band_bottom);
}

void lay_out_context_band(App& app, FontSet& fonts, double top)
{
    ContextPanel& panel = app.context;
    const double height = context_client_height(app);
    const int width = std::max(float_client_rect(app, app.tool(WindowKind::Context)).w, kMinLayoutWidth);
    const FontScope scope(app, fonts);
    const LayoutRequest request{
        .width = static_cast<double>(width),
        .viewport = {top, top + height, std::max(kBandMarginInViews * height, kMinBandMargin)},
        .height_hints = &panel.hints,
        .estimate_unmeasured = true,
        .earlier = &panel.layout,
        .view = kContextLayoutView,
    };
    LayoutResult spent = std::exchange(panel.layout, app.layout.layout(panel.doc, request));
    app.layout.recycle(std::move(spent));
}

/// The line at the top of the window and how far above the top it begins, so that a band laid out again
/// around it, which may measure blocks above it that it had only estimated, keeps it where it is.
struct TopLine {
    Caret caret;
    double above = 0;
};

std::optional<TopLine> top_line(const ContextPanel& panel, double scroll, const Font& font)
{
    if (!panel.layout.partial || scroll < panel.layout.band_top || scroll > panel.layout.band_bottom)
        return std::nullopt;
    const std::optional<Caret> caret = nearest_caret(panel.layout, 0, scroll);
    if (!caret)
        return std::nullopt;
    const CaretScreenPos place = caret_screen_pos(panel.layout, *caret, 0, static_cast<float>(font.height()));
    if (!place.valid)
        return std::nullopt;
    return TopLine{*caret, scroll - place.y};
}

void follow_top_line(App& app, const TopLine& line, const Font& font)
{
    FloatWindow& window = app.tool(WindowKind::Context);
    if (const CaretScreenPos place =
            caret_screen_pos(app.context.layout, line.caret, 0, static_cast<float>(font.height()));
        place.valid)
        window.scroll = static_cast<float>(std::max(place.y + line.above, 0.0));
}

/// Where the band is first laid out to find the node to bring into view: where the panel was told, or around
/// the node's box in the layout shown, of a state of the same document, which places every block, those it
/// stepped over too; at the top where it holds none.
double focus_band_top(const ContextPanel& panel, double lead)
{
    if (panel.focus_band)
        return *panel.focus_band;
    const std::optional<LayoutBox> box = enclosing_block_box(panel.doc, panel.layout, panel.focus_node);
    return box ? std::max(box->y - lead, 0.0) : 0;
}

}  // namespace

void ensure_help_doc(App& app)
{
    if (app.help_loaded)
        return;
    if (const std::string address = find_help_path(); !address.empty()) {
        app.help_doc = load_doc(app, address);
        std::cout << "Help document: " << address << '\n';
    } else {
        app.help_doc = parse_markup(kShortHelp);
        std::cerr << "examples/help.md not found; using short built-in help.\n";
    }
    app.tool(WindowKind::Help).scroll = 0;
    app.help_layout_stale = true;
    app.help_loaded = true;
}

void layout_help(App& app)
{
    if (!app.help_loaded)
        return;
    app.help_layout = lay_out_for(app, WindowKind::Help, app.help_doc, panel_fonts(app, ZoomTarget::Help));
    app.help_layout_stale = false;
}

void scroll_context_caret_to(App& app, const Caret& caret, double lead, double line_height)
{
    ContextPanel& panel = app.context;
    FloatWindow& window = app.tool(WindowKind::Context);
    FontSet& fonts = panel_fonts(app, ZoomTarget::Context);
    const auto place = [&] { return caret_screen_pos(panel.layout, caret, 0, line_height); };
    // Outside the band, the box of the caret's block, stepped over, tells where to lay the band out to find
    // its line.
    const float before = window.scroll;
    for (int step = 0; step < kMostBandSteps; ++step) {
        if (const CaretScreenPos at = place(); at.valid) {
            window.scroll = static_cast<float>(std::max(at.y - lead, 0.0));
            if (band_holds(app, window.scroll))
                return;
        } else if (const std::optional<LayoutBox> box =
                       panel.layout.partial ? enclosing_block_box(panel.doc, panel.layout, caret.node)
                                            : std::nullopt;
                   box && !band_holds(app, std::max(box->y - lead, 0.0))) {
            window.scroll = static_cast<float>(std::max(box->y - lead, 0.0));
        } else {
            break;
        }
        lay_out_context_band(app, fonts, window.scroll);
    }
    if (place().valid)
        return;
    window.scroll = before;
    if (!band_holds(app, window.scroll))
        lay_out_context_band(app, fonts, window.scroll);
}

void layout_context(App& app)
{
    ContextPanel& panel = app.context;
    if (!panel.has_doc)
        return;
    FontSet& fonts = panel_fonts(app, ZoomTarget::Context);
    FloatWindow& window = app.tool(WindowKind::Context);
    const double lead = context_client_height(app) * kTargetShareFromTop;
    lay_out_context_band(app, fonts,
                         panel.focus_node != kNoNode ? focus_band_top(panel, lead) : window.scroll);
    panel.relayout = false;
    if (const NodeId target = std::exchange(panel.focus_node, kNoNode); target != kNoNode)
        scroll_context_caret_to(app, Caret{target, 0, 0}, lead,
                                static_cast<double>(fonts.pick(FontRole::regular).height()));
}

void fit_context_room(App& app)
{
    if (app.context.has_doc)
        app.layout.fit_room_for_boxes(app.context.layout);
}

void ensure_context_layout(App& app)
{
    ContextPanel& panel = app.context;
    if (!panel.has_doc)
        return;
    if (panel.relayout) {
        layout_context(app);
        return;
    }
    FloatWindow& window = app.tool(WindowKind::Context);
    FontSet& fonts = panel_fonts(app, ZoomTarget::Context);
    const Font& font = fonts.pick(FontRole::regular);
    for (int step = 0; step < kMostBandSteps && !band_holds(app, window.scroll); ++step) {
        const std::optional<TopLine> line = top_line(panel, window.scroll, font);
        lay_out_context_band(app, fonts, window.scroll);
        if (line)
            follow_top_line(app, *line, font);
        clamp_window_scroll(app, window);
    }
}

}  // namespace quorvel::app
