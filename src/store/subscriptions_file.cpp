/*
 * Stores subscriptions as text, an "S" line for each followed by "I" lines for its known keys, and
 * updates a subscription after a check. Saving and loading apply the same `can_be_stored` test,
 * and loading also enforces the limits on counts and intervals. Both share `g_guard`, which reads
 * the file for loading and is asked before saving replaces it.
 */
#include "store/subscriptions_file.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "foundation/ascii.h"
#include "foundation/atomic_file.h"
#include "foundation/numbers.h"
#include "foundation/quoted_text.h"
#include "foundation/string_map.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "store/line_fields.h"
#include "store/overwrite_guard.h"

namespace quorvel {

namespace {

constexpr std::string_view kHeader = "# Quorvel changing-content subscriptions, v1\n";
constexpr std::size_t kMaxTextBytes = 2048;

OverwriteGuard g_guard;

std::string subscriptions_path()
{
    return user_path(DirKind::State, "subscriptions.txt");
}

bool can_be_stored(const Subscription& subscription)
{
    return fits_subscriptions_file(subscription.address) &&
           (subscription.title.empty() || fits_subscriptions_file(subscription.title));
}

std::string format_subscription(const Subscription& subscription)
{
    // `{:d}` writes the flag as 1 or 0, for the `int` that `parse_subscription` reads; a plain
    // `{}` would write "true" or "false".
    std::string text = fmt::format("S {} {} {} {} {} {:d}\n", backslash_quoted(subscription.address),
                                   backslash_quoted(subscription.title), subscription.interval_minutes,
                                   subscription.last_checked, subscription.unread, subscription.has_baseline);
    for (const std::string& key : subscription.known_keys)
        if (fits_subscriptions_file(key))
            text += fmt::format("I {}\n", backslash_quoted(key));
    return text;
}

std::optional<Subscription> parse_subscription(std::string_view fields)
{
    Subscription read;
    int baseline = 0;
    if (!read_fields(fields, read.address, read.title, read.interval_minutes, read.last_checked, read.unread,
                     baseline))
        return std::nullopt;
    // The flag is read as an `int` so that a 2 rejects the line instead of counting as true.
    if (!can_be_stored(read) || !is_subscription_interval(read.interval_minutes) ||
        (baseline != 0 && baseline != 1))
        return std::nullopt;
    read.last_checked = std::max<std::int64_t>(read.last_checked, 0);
    read.has_baseline = baseline == 1;
    return read;
}

/// Answers whether the line gave a subscription that is new to the list and has room in it.
bool read_subscription(std::vector<Subscription>& list, std::string_view fields)
{
    std::optional<Subscription> read = parse_subscription(fields);
    // Of two lines for one address the first holds.
    if (!read || list.size() >= kMaxSubscriptions ||
        std::ranges::find(list, read->address, &Subscription::address) != list.end())
        return false;
    list.push_back(std::move(*read));
    return true;
}

void read_key(Subscription& subscription, std::string_view fields)
{
    std::string key;
    if (read_fields(fields, key) && fits_subscriptions_file(key) &&
        subscription.known_keys.size() < kMaxSubscriptionKeys)
        subscription.known_keys.push_back(std::move(key));
}

}  // namespace

bool is_subscription_interval(int minutes)
{
    return std::ranges::find(kSubscriptionIntervals, minutes) != kSubscriptionIntervals.end();
}

bool fits_subscriptions_file(std::string_view text)
{
    return text.size() <= kMaxTextBytes &&
           consists_of(text, [](char c) { return c != '\0' && c != '\n' && c != '\r'; });
}

// Replaces the known keys by those of this check and counts the ones not known before. With a
// baseline and a, b known, the keys b, c, c give 1 and leave b, c. A key that is missing from one
// check counts as fresh when it returns. Without a baseline the keys are recorded but none is
// counted.
std::uint32_t subscription_update(Subscription& subscription, std::vector<std::string> keys,
                                  std::int64_t time)
{
    // The cut comes before empty and repeated keys are dropped, so those use up places under the
    // limit too.
    keys.resize(std::min(keys.size(), kMaxSubscriptionKeys));
    const StringSet previous(subscription.known_keys.begin(), subscription.known_keys.end());
    subscription.known_keys.clear();

    StringSet seen;
    std::uint32_t fresh = 0;
    for (std::string& key : keys) {
        if (key.empty() || !seen.insert(key).second)
            continue;
        if (subscription.has_baseline && !previous.contains(key))
            ++fresh;
        // Moved only now, since the tests above still read the key.
        subscription.known_keys.push_back(std::move(key));
    }

    subscription.has_baseline = true;
    subscription.last_checked = time;
    // Fresh keys add up over checks, and the sum stops at the largest value instead of wrapping to
    // a small one. The answer counts this check alone.
    subscription.unread = saturating_add(subscription.unread, fresh);
    subscription.status.clear();
    return fresh;
}

std::vector<Subscription> load_subscriptions()
{
    const std::string text = g_guard.load(subscriptions_path());
    std::vector<Subscription> list;
    bool keys_belong_to_last = false;
    for (std::string_view line : split_lines(text)) {
        line = trimmed_left(line, kAsciiSpaces);
        // A refused "S" line clears the flag, so its "I" lines are skipped. Otherwise they would
        // join the subscription before it, or reach `back()` of an empty list.
        if (consume_prefix(line, "S"))
            keys_belong_to_last = read_subscription(list, line);
        else if (keys_belong_to_last && consume_prefix(line, "I"))
            read_key(list.back(), line);
    }
    return list;
}

bool save_subscriptions(const std::vector<Subscription>& subscriptions)
{
    // Having saving switched off is no failure to the caller, unlike a missing state directory or
    // a refusal by the guard.
    if (no_save())
        return true;
    const std::string path = subscriptions_path();
    if (path.empty() || !g_guard.may_replace(path))
        return false;
    std::string text(kHeader);
    // A subscription that cannot be stored is left out, and the result can still be true.
    for (const Subscription& subscription : subscriptions)
        if (can_be_stored(subscription))
            text += format_subscription(subscription);
    return write_file_atomic(path, text);
}

}  // namespace quorvel
