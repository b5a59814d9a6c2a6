/*
 * Brings finished Nostr publishes back into the app and fills the reply window's state.
 * `update_nostr_post` polls three slots, for notes, the inbox list and replies; each holds a
 * pending publish until its `done` flag is set. `send_reply` starts none itself: a Nostr reply
 * ends with the reason in the slot's status, which `reply_ui_state` then shows.
 */
#include "app/identity/nostr_compose.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <utility>

#include "app/navigation/follow_link.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/views/view_slots.h"
#include "foundation/byte_coding.h"
#include "foundation/text.h"
#include "services/nostr/nostr_ref.h"
#include "ui/core/ui_state.h"

namespace quorvel::app {
namespace {

constexpr std::string_view kNoNostr = "this build has no Nostr";
constexpr std::size_t kEventIdDigits = 64;

/// Takes in a finished publish of one slot. True when a relay accepted it.
bool collect_post(App& app, NostrPost& post, std::string_view label)
{
    // The acquire load comes before the results are touched, so that they are read only once the
    // publisher has marked them finished.
    if (!post.pending || !post.pending->done.load(std::memory_order_acquire))
        return false;
    // Emptying the slot makes the result count once and frees the slot for the next publish.
    const std::shared_ptr<NostrPublishShared> shared = std::exchange(post.pending, nullptr);
    post.results = std::move(shared->results);
    if (!shared->event_id.empty())
        post.event_id = shared->event_id;

    const std::size_t sent = post.results.size();
    const auto accepted =
        static_cast<std::size_t>(std::ranges::count(post.results, true, &NostrPublishResult::accepted));
    // A relay that took the event has published it, whatever else went wrong on the way.
    if (accepted > 0) {
        // With five results of which two were accepted, the text ends in "posted to 2 of 5
        // relays".
        post.status =
            concat({label, " posted to ", std::to_string(accepted), " of ", std::to_string(sent), " relays"});
        ++post.published;
    } else if (!shared->error.empty()) {
        post.status = "Not posted: " + shared->error;
    } else {
        post.status = "Not posted: no relay took it";
    }
    flash_status(app, post.status);
    return accepted > 0;
}

void refetch_views_showing(App& app, const std::string& address)
{
    for (const int view : live_views(app)) {
        if (path_of(app, app.panes[view]) == address)
            refetch_page(app, view);
    }
}

}  // namespace

void update_nostr_post(App& app)
{
    collect_post(app, app.nostr_note_post, "Note");
    collect_post(app, app.nostr_inbox_post, "Inbox list");
    // The text is cleared only when a relay took it, so a failed reply can be sent again. Only a
    // public reply has a page to fetch anew.
    if (!app.reply_private.empty()) {
        if (collect_post(app, app.nostr_reply_post, "Message"))
            app.reply_text.clear();
    } else if (collect_post(app, app.nostr_reply_post, "Reply")) {
        app.reply_text.clear();
        refetch_views_showing(app, app.reply_page);
    }
}

bool reply_is_nostr(const App& app)
{
    if (!app.reply_private.empty())
        return true;
    // A public reply needs a Nostr page and a label that is a whole event id: 64 lowercase hex
    // digits.
    return is_nostr_ref(app.reply_page) && app.reply_label.size() == kEventIdDigits &&
           is_lower_hex(app.reply_label);
}

void send_reply(App& app)
{
    if (is_blank(app.reply_text, kXmlSpaces)) {
        flash_status(app, "Enter a reply before sending");
        return;
    }
    if (!reply_is_nostr(app)) {
        flash_status(app, "Reply mockup: not sent (no account connected)");
        return;
    }
    // A reply still on its way keeps its slot and status.
    if (app.nostr_reply_post.pending)
        return;
    app.nostr_reply_post.status = concat({"Not sent: ", kNoNostr});
    flash_status(app, app.nostr_reply_post.status);
}

void reply_ui_state(App& app, UiState& state)
{
    state.reply_nostr = app.tool(WindowKind::Reply).open && reply_is_nostr(app);
    state.reply_account.clear();
    state.reply_error.clear();
    if (state.reply_nostr)
        state.reply_error = kNoNostr;
    if (state.reply_error.empty()) {
        const auto active =
            std::ranges::find(app.nostr_identities, app.nostr_active, &NostrLocalIdentity::pubkey);
        if (active != app.nostr_identities.end())
            state.reply_account = active->label;
    }
    const NostrPost& post = app.nostr_reply_post;
    state.reply_sending = post.pending != nullptr;
    state.reply_result = post.status;
    // Grows with each accepted publish, so a changed number tells of a new success even if the
    // status text is the same.
    state.reply_clear_serial = post.published;
}

std::string agent_nostr_dm_key(const Agent&)
{
    return {};
}

void open_direct_message(App&, const Agent&) {}

}  // namespace quorvel::app
