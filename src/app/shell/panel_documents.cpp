#include "app/shell/panel_documents.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include "app/shell/app.h"
#include "app/shell/document_loading.h"
#include "app/views/text_zoom.h"
#include "app/windows/window_hit_test.h"
#include "layout/caret_geometry.h"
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

void scroll_context_to(App& app, NodeId node, const Font& font)
{
    const CaretScreenPos place =
        caret_screen_pos(app.context.layout, Caret{node, 0, 0}, 0, static_cast<float>(font.height()));
    if (!place.valid)
        return;
    FloatWindow& window = app.tool(WindowKind::Context);
    const auto height = static_cast<float>(std::max(float_client_rect(app, window).h, 1));
    window.scroll = static_cast<float>(std::max(place.y - height * kTargetShareFromTop, 0.0));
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

void layout_context(App& app)
{
    ContextPanel& context = app.context;
    if (!context.has_doc)
        return;
    FontSet& fonts = panel_fonts(app, ZoomTarget::Context);
    context.layout = lay_out_for(app, WindowKind::Context, context.doc, fonts);
    context.relayout = false;
    if (const NodeId target = std::exchange(context.focus_node, kNoNode); target != kNoNode)
        scroll_context_to(app, target, fonts.pick(FontRole::regular));
}

}  // namespace quorvel::app
