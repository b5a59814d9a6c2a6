#include "ui/panels/panels.h"

#include "ui/core/panel_windows.h"
#include "ui/core/ui_state.h"
#include "ui/panels/download_prompt.h"
#include "ui/panels/preferences_dialog.h"

namespace quorvel::chrome {
namespace {

/// Fills the window of a layer, if it is shown, with `body(frame, records...)`.
template <typename Body, typename... Records>
void panel(Frame& frame, UiPanelLayer layer, bool open, const Rect& client, Body body, Records&... records)
{
    if (!open || frame.state.hidden_panels.contains(layer))
        return;
    if (const WindowScope window = begin_panel(frame, layer, client))
        body(frame, records...);
}

void reply_panel(Frame& frame, ReplyEditor& editor)
{
    StyleScope style;
    style.var(ImGuiStyleVar_WindowPadding, {frame.px(7), frame.px(6)});
    panel(frame, UiPanelLayer::ReplyEditor, frame.state.show_reply_editor, frame.state.reply_editor_rect,
          reply_editor, editor);
}

}  // namespace

void draw_panels(Frame& frame, Panels& panels, LanguagesField& languages)
{
    using Layer = UiPanelLayer;
    const UiState& state = frame.state;

    reply_panel(frame, panels.reply);
    download_prompt(frame);
    preferences_dialog(frame, languages);
    credentials_dialog(frame, panels.credentials);

    panel(frame, Layer::Bookmarks, state.show_bookmarks_panel, state.bookmarks_panel_rect, bookmarks_panel,
          panels.bookmarks);
}

}  // namespace quorvel::chrome
