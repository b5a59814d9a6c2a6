/*
 * Starts a reply to the message the context target names, holds its text while the reply window is
 * open, and sends it. begin_reply copies what the window needs from the message into the reply
 * fields of App; showing the answered message and sending then work from those fields, and only
 * while the window is open.
 */
#include <cstddef>
#include <optional>

#include "app/commands/command_families.h"
#include "app/commands/command_steps.h"
#include "app/identity/nostr_compose.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/views/scrolling.h"
#include "app/views/view_slots.h"
#include "app/windows/dock_layout.h"
#include "app/windows/window_hit_test.h"
#include "document/links.h"
#include "document/text_queries.h"
#include "foundation/ascii.h"
#include "foundation/text.h"
#include "foundation/utf8.h"

namespace quorvel::app {
namespace {

constexpr std::size_t kMaxExcerptBytes = 160;

/// The beginning of what a message says, without the replies nested in it.
std::string message_excerpt(const Document& doc, NodeView message)
{
    std::string text;
    for (const NodeId id : message.children) {
        // Strictly greater: at exactly 160 bytes one more child is still read, so elide_bytes has
        // an excess to cut when the message goes on.
        if (text.size() > kMaxExcerptBytes)
            break;
        if (const NodeView child = doc.get(id); child.kind != NodeKind::Message)
            append_separated(text, " ", collapse_whitespace(plain_text(child), kXmlSpaces));
    }
    return elide_bytes(text, kMaxExcerptBytes);
}

// The same window object serves each reply, so the scroll left by an earlier one is reset before
// the windows are placed.
void show_reply_window(App& app)
{
    open_tool_window(app, WindowKind::Reply);
    FloatWindow& window = app.tool(WindowKind::Reply);
    window.scroll = 0;
    Rect& rect = window.free_geom;
    snap_soft_geom(app, rect.x, rect.y, rect.w, rect.h);
    place_windows(app);
}

void begin_reply(App& app)
{
    const ContextTarget& target = app.context_target;
    const Pane& pane = focused_pane(app);
    const Document& doc = doc_of(app, pane);
    const NodeView message = doc.get(target.message_node);
    // A node id means something only within its own document. The reply begins only if the focused
    // pane still shows the buffer of the context target and the node is a message.
    if (pane.buffer != target.message_buffer || message.kind != NodeKind::Message)
        return;

    app.reply_buffer = pane.buffer;
    app.reply_node = message.id;
    app.reply_page = path_of(app, pane);
    app.reply_label = std::string(message.label());
    app.reply_src = std::string(message.src());
    app.reply_excerpt = message_excerpt(doc, message);
    app.reply_anchor_y = target.message_y;
    app.reply_private.clear();
    app.reply_text.clear();
    // Goes up with each reply begun, so two replies to the same message can be told apart.
    ++app.reply_serial;
    show_reply_window(app);
}

/// The focused view if it shows the buffer, else any that does, else null.
Pane* view_showing(App& app, BufferId buffer)
{
    if (focused_pane(app).buffer == buffer)
        return &focused_pane(app);
    for (const int view : live_views(app))
        if (app.panes[view].buffer == buffer)
            return &app.panes[view];
    return nullptr;
}

void show_answered_message(App& app)
{
    // The label is looked up again in the document as it is now. No view of the buffer and no such
    // label end in the same status message.
    Pane* pane = view_showing(app, app.reply_buffer);
    const auto place = pane ? jump_to_href(doc_of(app, *pane), "#id:" + app.reply_label) : std::nullopt;
    if (!place) {
        flash_status(app, "The message is not on a page shown now");
        return;
    }
    reveal_hit(app, *pane, place->node);
    // The selection has to be set before the scroll, which follows the caret.
    pane->sel = selection_at(*place);
    scroll_caret_into_view(app, *pane);
}

}  // namespace

bool run_reply_command(App& app, UiCommand command, const std::string& argument)
{
    const bool box_open = app.tool(WindowKind::Reply).open;
    switch (command) {
    case UiCommand::Reply: begin_reply(app); break;
    case UiCommand::SetReplyText:
        if (box_open)
            app.reply_text = argument;
        break;
    case UiCommand::ShowReplyTarget:
        if (box_open && !app.reply_label.empty())
            show_answered_message(app);
        break;
    case UiCommand::SendReply:
        if (!box_open)
            break;
        // An empty argument sends the text already held; any other replaces it first.
        if (!argument.empty())
            app.reply_text = argument;
        send_reply(app);
        break;
    default: return false;
    }
    return true;
}

}  // namespace quorvel::app
