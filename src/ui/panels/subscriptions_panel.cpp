/*
 * Draws the watched sources: their totals, the controls that add one, and a row for each with its
 * status, buttons and checking interval. The rows read the UI state, and each action leaves as a
 * command that carries the source's address. The panel itself keeps only the typed address and the
 * one source whose removal awaits confirmation.
 */
#include "ui/panels/subscriptions_panel.h"

#include <algorithm>
#include <cstddef>

#include <fmt/format.h>

#include "foundation/civil_time.h"
#include "foundation/text.h"
#include "ui/core/tool_widgets.h"
#include "ui/core/ui_state.h"

namespace quorvel::chrome {
namespace {

using enum UiCommand;

// Entries from 60 upwards are whole hours, since the label drops the remainder.
constexpr int kIntervalMinutes[] = {5, 15, 30, 60, 180, 360, 720, 1440};
constexpr Rgba kUnreadColor{44, 104, 193, 255};
constexpr Rgba kFailureColor{189, 69, 36, 255};

std::string duration_label(std::int64_t minutes)
{
    // Whole hours only: 59 gives "59 min", 180 gives "3 h" and 90 would give "1 h".
    return minutes < 60 ? fmt::format("{} min", minutes) : fmt::format("{} h", minutes / 60);
}

std::string interval_label(int minutes)
{
    return "Every " + duration_label(minutes);
}

void totals(const UiState& state)
{
    constexpr std::size_t kMostCounted = 9999;
    std::size_t unread = 0;
    // Each source adds at most the cap, so one huge count cannot swamp or overflow the sum: 12000
    // and 5 give 10004.
    for (const SubscriptionItem& source : state.subscriptions)
        unread += std::min(source.new_count, kMostCounted);
    ImGui::Text("%zu watched sources", state.subscriptions.size());
    if (unread > 0) {
        ImGui::SameLine();
        ImGui::TextColored(as_vec4(kUnreadColor), "  %zu new", unread);
    }
}

void new_source_controls(Frame& frame, SubscriptionsPanel& panel)
{
    const UiState& state = frame.state;
    // At most one of these two buttons is drawn, and none for a page that is neither subscribed
    // nor subscribable.
    if (state.page_subscribed && button("Unsubscribe current page"))
        frame.choose(Unsubscribe, state.page_address);
    if (!state.page_subscribed && state.page_subscribable && button("Subscribe to current page"))
        frame.choose(Subscribe, state.page_address);
    ImGui::TextUnformatted("Source address");
    text_input("##subscription_url", panel.address, kFullWidth);
    if (button("Add subscription"))
        frame.choose(Subscribe, panel.address.text());
    item_tooltip("For example: lemmy:lemmy.world/c/technology,\nnostr:npub1... or https://example.org/news");
    // Without an address the command is for all sources; the button in a row sends the same
    // command with its own.
    if (next_button("Refresh all"))
        frame.choose(RefreshSubscriptions);
}

// The first state that applies wins, so a running check hides the error of the one before it, and
// an error hides the time of the last check.
void check_status(const SubscriptionItem& source)
{
    if (source.checking) {
        dim_text("Checking for new content…");
    } else if (!source.error.empty()) {
        colored_text(kFailureColor, "Check failed: " + source.error);
    } else if (source.checked) {
        const UnixTime now = unix_now();
        // A time in the future, as after the clock was set back, counts as now, so the age is
        // never negative. An age of 150 s reads "2 min", and one under a minute "0 min".
        const std::int64_t age = now - std::clamp<UnixTime>(source.last_checked, 0, now);
        dim_text(fmt::format("Last checked {} ago", duration_label(age / kSecondsPerMinute)));
    } else {
        dim_text("Waiting for first successful check");
    }
}

void source_buttons(Frame& frame, const SubscriptionItem& source, std::string& pending_removal)
{
    if (button("Open"))
        frame.choose(OpenSubscription, source.url);
    if (next_button("Refresh"))
        frame.choose(RefreshSubscriptions, source.url);
    if (source.new_count > 0 && next_button("Mark read"))
        frame.choose(MarkSubscriptionRead, source.url);
    // All rows share the one pending address, so asking in another row moves the question there.
    // The confirming button appears on the next frame, which makes removal take two separate
    // clicks.
    if (pending_removal != source.url) {
        if (next_button("Remove…"))
            pending_removal = source.url;
    } else if (next_button("Confirm removal")) {
        frame.choose(Unsubscribe, source.url);
        pending_removal.clear();
    }
}

void interval_combo(Frame& frame, const SubscriptionItem& source)
{
    ImGui::SetNextItemWidth(kFullWidth);
    // The preview is made from the source's own interval, so it is right even for one that the
    // list does not offer.
    const ComboScope combo{
        ImGui::BeginCombo("##subscription_frequency", interval_label(source.interval_minutes).c_str())};
    if (!combo)
        return;
    for (const int minutes : kIntervalMinutes) {
        // The command takes one string: the address, a line feed and the minutes in decimal.
        if (list_row(interval_label(minutes), minutes == source.interval_minutes))
            frame.choose(SetSubscriptionInterval, fmt::format("{}\n{}", source.url, minutes));
    }
}

void source_row(Frame& frame, SubscriptionsPanel& panel, const SubscriptionItem& source)
{
    // The rows repeat the same button labels, so the address has to tell their ids apart.
    const IdScope id(source.url);
    if (source.new_count > 0) {
        ImGui::TextColored(as_vec4(kUnreadColor), "● %zu new", source.new_count);
        ImGui::SameLine();
    }
    const std::string_view title = first_nonempty({source.title, source.url});
    wrapped_text(title);
    // Without a title the address has already been drawn in its place.
    if (title != source.url)
        dim_text(source.url);
    check_status(source);
    source_buttons(frame, source, panel.pending_removal);
    interval_combo(frame, source);
    ImGui::Separator();
}

}  // namespace

void subscriptions_panel(Frame& frame, SubscriptionsPanel& panel)
{
    totals(frame.state);
    ImGui::Separator();
    new_source_controls(frame, panel);
    ImGui::Separator();
    if (frame.state.subscriptions.empty())
        wrapped_text("No subscriptions yet.");
    for (const SubscriptionItem& source : frame.state.subscriptions)
        source_row(frame, panel, source);
}

}  // namespace quorvel::chrome
