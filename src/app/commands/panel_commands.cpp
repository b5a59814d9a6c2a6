/*
 * Opens and closes the tool windows and passes certificate, related-site, speech and media
 * commands to their panels. Most cases are a bare toggle_tool_window, whose true result is taken
 * to mean that the window is now open. The others add a condition for opening, or clear or refresh
 * panel state kept in App around the toggle.
 */
#include "app/commands/command_families.h"
#include "app/commands/command_steps.h"
#include "app/discovery/related_sites_panel.h"
#include "app/identity/certificates_panel.h"
#include "app/identity/identities_panel.h"
#include "app/identity/nostr_refresh.h"
#include "app/library/revision_panel.h"
#include "app/media/player_transport.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "app/speech/speech_reader.h"
#include "app/views/view_places.h"
#include "app/views/view_slots.h"
#include "store/database.h"

namespace quorvel::app {
namespace {

bool focused_document_is_stored(App& app)
{
    // find_buf may give null, in which case the document counts as not stored and the database is
    // not asked.
    const DocBuffer* buffer = find_buf(app, focused_pane(app).buffer);
    return buffer && database()->find_stored_document(revision_panel_key_for(*buffer));
}

void toggle_revision_panel(App& app)
{
    FloatWindow& window = app.tool(WindowKind::Revisions);
    // The check applies only to opening. A window that is already open can be closed even if the
    // focused document is not in the database.
    if (!window.open && !focused_document_is_stored(app)) {
        flash_status(app, "Open a local database document to view its revisions");
    } else if (toggle_tool_window(app, WindowKind::Revisions)) {
        // On opening, the remembered document key is dropped and the scroll goes back to the top,
        // so nothing carries over from the document shown last time.
        app.revision_panel.doc_key.clear();
        window.scroll = 0;
    }
}

void toggle_certificates(App& app, const std::string& site)
{
    FloatWindow& window = app.tool(WindowKind::Certificates);
    // An open window closes if no site is named or the named one is already selected. With site A
    // selected, a command for B switches to B, while one for A or with an empty argument closes
    // the window.
    if (window.open && (site.empty() || site == app.cert_panel.selected))
        window.open = false;
    else
        show_certificates(app, site);
}

void toggle_identities(App& app)
{
    FloatWindow& window = app.tool(WindowKind::Identities);
    if (window.open)
        window.open = false;
    else
        show_identities(app);
}

}  // namespace

bool run_panel_command(App& app, UiCommand command, const std::string& argument)
{
    using enum UiCommand;
    switch (command) {
    case ToggleTabBar:
        // Must come before the flip, while the tab bar still has its old state.
        keep_views(app);
        flip(app.tab_bar_visible);
        break;
    case ToggleVerticalTabs: toggle_tool_window(app, WindowKind::VerticalTabs); break;
    case ShowHistory: toggle_tool_window(app, WindowKind::History); break;
    case ShowDownloads: toggle_tool_window(app, WindowKind::Downloads); break;
    case ShowStyleSheets: toggle_tool_window(app, WindowKind::Styles); break;
    case ManageStyleSheets: toggle_tool_window(app, WindowKind::StyleManager); break;
    case ShowBookmarks: toggle_tool_window(app, WindowKind::Bookmarks); break;
    case ShowSubscriptions: toggle_tool_window(app, WindowKind::Subscriptions); break;
    case ShowAnnotations: toggle_tool_window(app, WindowKind::Annotations); break;
    case ShowLemmyExplorer: toggle_tool_window(app, WindowKind::LemmyExplorer); break;
    case ShowContext:
        // The key is cleared when the window closes, not when it opens, so the next opening does
        // not start from the old one.
        if (!toggle_tool_window(app, WindowKind::Context))
            app.context.key.clear();
        break;
    case ShowNostrExplorer:
        // The catalogue is refreshed only on opening; closing the window sets off no refresh.
        if (toggle_tool_window(app, WindowKind::NostrExplorer))
            refresh_nostr_catalogue(app);
        break;
    case ShowMatrixExplorer:
        // Reset before the toggle, and on closing as well as opening, so an opened window starts
        // with the check time at zero.
        app.chrome_caches.matrix_checked = 0;
        toggle_tool_window(app, WindowKind::MatrixExplorer);
        break;
    case ToggleSpeechPanel: toggle_speech_panel(app); break;
    case ToggleMediaPanel: toggle_media_panel(app); break;
    case ShowRevisions: toggle_revision_panel(app); break;
    case ShowCertificates: toggle_certificates(app, argument); break;
    case AcceptGeminiCert: accept_gemini_cert(app, argument); break;
    case RejectGeminiCert: reject_gemini_cert(app, argument); break;
    case ForgetGeminiCert: forget_gemini_cert(app, argument); break;
    case SelectCertificate: app.cert_panel.selected = argument; break;
    case ShowIdentities: toggle_identities(app); break;
    case ToggleRelatedSites: toggle_related_sites(app); break;
    case RefreshRelatedSites: refresh_related_sites(app); break;
    case ToggleRelatedFollow: toggle_related_follow(app); break;
    default: return false;
    }
    return true;
}

}  // namespace quorvel::app
