/*
 * Keeps the list of subscribed pages and checks them for changes in the background.
 * poll_subscriptions starts fetches and leaves the job number in the subscription;
 * finish_subscription_fetch takes the result of that job, compares it by keys and clears the
 * number. A nonzero job therefore means a running check. Entries are stored under the address that
 * subscription_source_address gives, and changes to what the file holds are followed by writing
 * the whole list.
 */
#include "app/fetch/subscriptions.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <ranges>
#include <vector>

#include <fmt/format.h>

#include "app/fetch/fetch_jobs.h"
#include "app/navigation/open_address.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "document/collection_items.h"
#include "foundation/sha256.h"
#include "foundation/text.h"
#include "foundation/utf8.h"
#include "hypertext/locator.h"
#include "import/format_choice.h"
#include "services/address_mapping.h"
#include "services/remote_fetch_support.h"
#include "store/snapshot_refs.h"

namespace quorvel::app {

namespace {

constexpr std::size_t kLongestSource = 1024;
constexpr std::size_t kLongestTitle = 180;
// Counts requested and scheduled checks together.
constexpr int kRunningChecks = 2;
// A start of either kind holds back the next scheduled check for this long; requested checks do
// not wait for it.
constexpr std::int64_t kSecondsBetweenStarts = 5;

std::int64_t now_seconds()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

// The pointer leads into the list, so it must not be kept while entries are added or removed.
Subscription* find_subscription(App& app, std::string_view address)
{
    const auto found = std::ranges::find(app.subscriptions, address, &Subscription::address);
    return found == app.subscriptions.end() ? nullptr : &*found;
}

/// Saves the list, and tells whether that worked in the message of the change.
void save_and_say(App& app, std::string_view message)
{
    const bool stored = save_subscriptions(app.subscriptions);
    flash_status(app, stored ? std::string(message) : concat({message, " (could not persist to disk)"}));
}

/// A title that the subscriptions file can hold: on one line, and cut between characters.
std::string title_of(const Document& doc)
{
    // The cut comes first and the replacement swaps one byte for one, so the title stays within
    // the limit.
    std::string title(utf8_cut(doc.meta.title, kLongestTitle));
    std::ranges::replace_if(
        title, [](char c) { return c == '\0' || c == '\n' || c == '\r'; }, ' ');
    return title;
}

int running_checks(const App& app)
{
    return static_cast<int>(
        std::ranges::count_if(app.subscriptions, [](const Subscription& s) { return s.job != 0; }));
}

enum class Check : std::uint8_t { Started, Refused };

/// Starts a check, or records that no client could make it; the caller saves that.
Check start_check(App& app, Subscription& subscription, std::int64_t now)
{
    // Cleared even when the check is refused; otherwise start_checks would try it again on every
    // poll.
    subscription.refresh_requested = false;
    if (!remote_fetch_supported(subscription.address)) {
        subscription.status = "Network client not available in this build";
        // Counts as a check, so a refused subscription is not due again until its interval is over
        // and the file is not rewritten on every poll.
        subscription.last_checked = now;
        return Check::Refused;
    }
    subscription.job =
        start_fetch(app, FetchPurpose::Subscription, kNoView, subscription.address, false, kNoBuffer, false);
    app.next_subscription_start = now + kSecondsBetweenStarts;
    return Check::Started;
}

// Due when it was never checked, when the clock has been set back behind the last check, or when
// the interval is over. With 30 minutes and a last check at 1000, that is from 2800 on. The
// interval is widened before it is multiplied, so it cannot overflow an int.
bool due(const Subscription& subscription, std::int64_t now)
{
    const std::int64_t last = subscription.last_checked;
    return last <= 0 || now < last || now - last >= std::int64_t{subscription.interval_minutes} * 60;
}

/// The keys of a check, or none for an empty document; the second is whether they name items.
std::optional<std::pair<std::vector<std::string>, bool>> check_keys(const FetchShared& shared)
{
    // A change token stands for the whole page, so the document is not looked at.
    if (!shared.change_token.empty())
        return std::pair{std::vector{shared.change_token}, false};
    // finish_subscription_fetch has already turned away results without a document.
    const Document& doc = *shared.document;
    std::vector<std::string> keys;
    for (ItemKey& item : collection_item_keys(doc, kMaxSubscriptionKeys))
        keys.push_back(std::move(item.key));
    if (!keys.empty())
        return std::pair{std::move(keys), true};
    if (doc.nodes.empty())
        return std::nullopt;
    // Without items the whole stored form is hashed to a single key, so a difference anywhere in
    // that form gives another key.
    return std::pair{std::vector{"doc:" + sha256_hex(serialize_stored_document(doc))}, false};
}

/// Starts the requested checks, two at a time, and then at most one that is due. Answers whether a refused
/// check changed what the file holds.
bool start_checks(App& app, std::int64_t now)
{
    bool refused = false;
    int running = running_checks(app);
    for (Subscription& subscription : app.subscriptions) {
        // Returns refused rather than false, so that a refusal earlier in the walk still gets
        // saved.
        if (running >= kRunningChecks)
            return refused;
        if (subscription.job != 0 || !subscription.refresh_requested)
            continue;
        if (start_check(app, subscription, now) == Check::Started)
            ++running;
        else
            refused = true;
    }
    if (running >= kRunningChecks || now < app.next_subscription_start)
        return refused;
    for (Subscription& subscription : app.subscriptions) {
        if (subscription.job != 0 || subscription.refresh_requested || !due(subscription, now))
            continue;
        if (start_check(app, subscription, now) == Check::Started)
            return refused;
        // A refusal takes up no running check, so the walk goes on to the next due subscription;
        // the first real start ends it.
        refused = true;
    }
    return refused;
}

}  // namespace

std::string subscription_source_address(std::string_view address)
{
    // What the locator holds besides the page is dropped, so two places in one page share a
    // subscription.
    std::string page = parse_locator(trimmed(address, " \t")).page;
    if (std::string native = native_url_for(page); !native.empty())
        return native;
    return page;
}

bool subscribable_source(std::string_view address)
{
    // The limits apply to the address as it was given, the snapshot test to the page it leads to.
    if (address.empty() || address.size() > kLongestSource || address.find_first_of("\t\n\r") != address.npos)
        return false;
    return !is_snapshot_ref(subscription_source_address(address));
}

void add_subscription(App& app, std::string address)
{
    // Resolved before anything else, so that the search for a duplicate compares the same form
    // that is stored.
    address = subscription_source_address(address);
    if (!subscribable_source(address))
        return flash_status(app, "Cannot subscribe to this address");
    if (std::string reason; !remote_fetch_supported(address, &reason))
        return flash_status(app, "Cannot subscribe: " + reason);
    if (find_subscription(app, address)) {
        app.tool(WindowKind::Subscriptions).open = true;
        return flash_status(app, "Already subscribed to " + address);
    }
    // Tested after the duplicate, so a full list still answers that a page is already in it.
    if (app.subscriptions.size() >= kMaxSubscriptions)
        return flash_status(app, fmt::format("Subscription limit reached ({})", kMaxSubscriptions));
    Subscription& added = app.subscriptions.emplace_back();
    added.address = address;
    // A title equal to the address marks it as not yet known; finish_subscription_fetch then puts
    // the page's own title there.
    added.title = std::move(address);
    added.refresh_requested = true;
    app.tool(WindowKind::Subscriptions).open = true;
    save_and_say(app, "Subscribed. Checking for updates");
}

void remove_subscription(App& app, const std::string& address)
{
    // A running check is not stopped. Its result later finds no subscription with that job and is
    // dropped.
    if (std::erase_if(app.subscriptions, [&](const Subscription& s) { return s.address == address; }) > 0)
        save_and_say(app, "Removed subscription");
}

void mark_subscription_read(App& app, const std::string& address)
{
    if (Subscription* const subscription = find_subscription(app, address);
        subscription && subscription->unread) {
        subscription->unread = 0;
        save_subscriptions(app.subscriptions);
    }
}

void open_subscription(App& app, const std::string& address)
{
    Subscription* const subscription = find_subscription(app, address);
    if (!subscription)
        return;
    if (std::exchange(subscription->unread, 0) != 0)
        save_subscriptions(app.subscriptions);
    navigate_to_url(app, address);
}

void set_subscription_interval(App& app, const std::string& address, int minutes)
{
    Subscription* const subscription = find_subscription(app, address);
    if (!subscription || !is_subscription_interval(minutes))
        return;
    subscription->interval_minutes = minutes;
    save_subscriptions(app.subscriptions);
}

void request_subscription_refresh(App& app, const std::string& address)
{
    bool marked = false;
    for (Subscription& subscription : app.subscriptions) {
        // A subscription whose check is running is marked too. start_checks passes over it until
        // that job is finished and then checks it once more.
        if (address.empty() || subscription.address == address) {
            subscription.refresh_requested = true;
            marked = true;
        }
    }
    if (marked)
        flash_status(app, "Subscription refresh queued");
}

void poll_subscriptions(App& app)
{
    // However many checks were refused, the file is written once.
    if (start_checks(app, now_seconds()))
        save_subscriptions(app.subscriptions);
}

void finish_subscription_fetch(App& app, const FetchJob& job)
{
    Subscription* const subscription = find_subscription(app, job.address);
    // The address alone is not enough: after removing and adding a page again, the result of the
    // old job must not be taken for the new subscription.
    if (!subscription || subscription->job != job.id)
        return;
    subscription->job = 0;
    // Set before the outcome is known, so a failed check also waits for a whole interval.
    subscription->last_checked = now_seconds();
    const FetchShared& shared = *job.shared;
    if (!shared.document || shared.status != 0) {
        subscription->status = shared.error.empty() ? "Fetch failed" : shared.error;
        save_subscriptions(app.subscriptions);
        return;
    }
    auto keys = check_keys(shared);
    if (!keys) {
        subscription->status = "Empty document";
        save_subscriptions(app.subscriptions);
        return;
    }
    const auto& [found, items] = *keys;
    const std::uint32_t fresh = subscription_update(*subscription, found, subscription->last_checked);
    // The title is set before the message below is built, so the first message can already name
    // the page.
    if (subscription->title == subscription->address && !shared.document->meta.title.empty())
        subscription->title = title_of(*shared.document);
    if (fresh != 0)
        flash_status(app, items ? fmt::format("{} new item(s) in {}", fresh, subscription->title)
                                : "Page changed: " + subscription->title);
    // Needed even when nothing is new, since the time of the check has changed.
    save_subscriptions(app.subscriptions);
}

}  // namespace quorvel::app
