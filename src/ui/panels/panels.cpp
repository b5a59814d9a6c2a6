/*
 * Draws a frame's dialogs and panels in a fixed order. A panel goes through one helper, which
 * checks its open flag and the set of hidden layers, begins its window and only then runs the body
 * on the records kept in `Panels`. The three dialogs are called directly, without that check. Once
 * all is drawn, two last steps settle the editors whose panels are out of sight.
 */
#include "ui/panels/panels.h"

#include "ui/core/panel_windows.h"
#include "ui/core/ui_state.h"
#include "ui/panels/certificates_panel.h"
#include "ui/panels/context_panel.h"
#include "ui/panels/download_prompt.h"
#include "ui/panels/preferences_dialog.h"
#include "ui/panels/related_sites_panel.h"
#include "ui/panels/style_sheets_panel.h"

namespace quorvel::chrome {
namespace {

/// Fills the window of a layer, if it is shown, with `body(frame, records...)`.
template <typename Body, typename... Records>
void panel(Frame& frame, UiPanelLayer layer, bool open, const Rect& client, Body body, Records&... records)
{
    if (!open || frame.state.hidden_panels.contains(layer))
        return;
    // The window lasts to the end of this statement, so the body draws inside it and is skipped
    // when the window tests false.
    if (const WindowScope window = begin_panel(frame, layer, client))
        body(frame, records...);
}

void reply_panel(Frame& frame, ReplyEditor& editor)
{
    // ImGui reads the padding when a window begins, so it has to be set before `panel` is called;
    // inside the body it would come too late.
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

    // This panel works on the style manager's own editor, so both windows share one target and one
    // set of unsaved edits.
    panel(frame, Layer::Styles, state.show_styles_panel, state.styles_panel_rect, style_sheets_panel,
          panels.style_manager.editor);
    panel(frame, Layer::StyleManager, state.show_style_manager, state.style_manager_rect, style_manager,
          panels.style_manager);
    panel(frame, Layer::Bookmarks, state.show_bookmarks_panel, state.bookmarks_panel_rect, bookmarks_panel,
          panels.bookmarks);
    panel(frame, Layer::Context, state.show_context_panel && !state.context_page_preview,
          state.context_panel_rect, context_panel);
    panel(frame, Layer::Subscriptions, state.show_subscriptions_panel, state.subscriptions_panel_rect,
          subscriptions_panel, panels.subscriptions);
    panel(frame, Layer::Annotations, state.show_annotations_panel, state.annotations_panel_rect,
          annotations_panel, panels.annotations);
    panel(frame, Layer::NostrExplorer, state.show_nostr_explorer, state.nostr_explorer_rect, nostr_explorer,
          panels.nostr);
    panel(frame, Layer::LemmyExplorer, state.show_lemmy_explorer, state.lemmy_explorer_rect, lemmy_explorer,
          panels.lemmy);
    panel(frame, Layer::MatrixExplorer, state.show_matrix_explorer, state.matrix_explorer_rect,
          matrix_explorer, panels.matrix);
    panel(frame, Layer::Certificates, state.show_certificates_panel, state.certificates_panel_rect,
          certificates_panel);
    panel(frame, Layer::Identities, state.show_identities_panel, state.identities_panel_rect,
          identities_panel, panels.identities);
    panel(frame, Layer::RelatedSites, state.show_related_panel, state.related_panel_rect,
          related_sites_panel);

    // Because the editor is shared, it is put to rest only when both windows are closed. A layer
    // that is merely hidden does not count as closed here.
    if (!state.show_styles_panel && !state.show_style_manager)
        rest_style_manager(panels.style_manager);
    // Here a hidden panel counts as closed. The call is made in each frame without the panel, not
    // just once on closing.
    if (!state.show_annotations_panel || state.hidden_panels.contains(Layer::Annotations))
        save_pending_note(frame, panels.annotations.editor);
}

}  // namespace quorvel::chrome
