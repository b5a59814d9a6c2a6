#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "document/caret.h"
#include "foundation/rect.h"
#include "hypertext/quote_links.h"
#include "layout/highlight_rects.h"

// A quote link is named by its index among its buffer's; -1 is none. Points are relative to the view.

namespace quorvel::app {

struct App;
struct DocBuffer;
struct Pane;

/// An arrow in the margin beside a quote, in the view's coordinates.
struct QuoteIcon {
    int link = -1;
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;

    bool operator==(const QuoteIcon&) const = default;
};

/// The author of a message, or "someone".
std::string author_of(const Document& doc, NodeId message);

const std::vector<QuoteLink>& quote_links_of(DocBuffer& buffer);

/// Empty while the view shows anything but its buffer's own document.
const std::vector<QuoteLink>& view_quote_links(App& app, Pane& pane);

/// The arrows of the quotes near the view's band, in the order of the links.
std::vector<QuoteIcon> quote_icons(App& app, Pane& pane);

/// The passages quoted from near the view's band, which are underlined, as the view's selection would be
/// drawn over them.
std::vector<SelRect> quote_source_underlines(App& app, Pane& pane);

/// The link whose quoting or quoted passage is under the point.
int quote_span_at(App& app, Pane& pane, double x, double y);

/// The link whose arrow in the margin is under the point.
int quote_icon_at(App& app, Pane& pane, double x, double y);

/// Either of the two, the arrow first.
int quote_at(App& app, Pane& pane, double x, double y);

/// `x0` and `y0` are the view's corner in the window, and `y_offset` is `y0` less the scroll offset.
/// The boxes of the window's pixels that it drew over, which may lie beyond the view.
std::vector<Rect> draw_quote_marks(App& app, int view, double x0, double y0, double y_offset);

std::string quote_tooltip(App& app, int view, std::size_t link);

/// Fills `quote_menu` for a context menu that is opened at a caret.
void collect_context_quotes(App& app, Pane& pane, std::optional<Caret> caret);

/// Goes to the quoted passage of a link, or else to the quoting one.
void jump_quote(App& app, int view, std::size_t link, bool to_source);

}  // namespace quorvel::app
