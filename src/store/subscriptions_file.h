#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

inline constexpr std::size_t kMaxSubscriptions = 1024;

/// How many item keys one subscription remembers.
inline constexpr std::size_t kMaxSubscriptionKeys = 256;

/// The minutes that may lie between two checks.
inline constexpr std::array kSubscriptionIntervals = {5, 15, 30, 60, 180, 360, 720, 1440};

/// A page that is fetched again at an interval to count its new items.
struct Subscription {
    std::string address;  ///< Its identity: no two subscriptions share one.
    std::string title;
    int interval_minutes = 360;
    std::int64_t last_checked = 0;  ///< Seconds since 1970; 0 for never.
    std::uint32_t unread = 0;
    bool has_baseline = false;            ///< Nothing counts as new before the first successful check.
    std::vector<std::string> known_keys;  ///< The items of the last successful check.

    // The rest lasts for one run and is not stored.
    std::string status;     ///< Why the last check failed; empty after a success.
    std::uint64_t job = 0;  ///< The running fetch, if any.
    bool refresh_requested = false;

    bool operator==(const Subscription&) const = default;
};

bool is_subscription_interval(int minutes);

/// Whether the file can hold a text as an address or a key: 1 to 2048 bytes on one line, without a NUL.
bool fits_subscriptions_file(std::string_view text);

/// Records the item keys of a successful check at `time`, in seconds since 1970, and answers how many are
/// new.
std::uint32_t subscription_update(Subscription& subscription, std::vector<std::string> keys,
                                  std::int64_t time);

/// The subscriptions of `subscriptions.txt`, skipping bad lines; none when it is missing or unreadable.
std::vector<Subscription> load_subscriptions();

/// Rewrites the file, leaving out what it cannot hold; true also when saving is off. A file that the last
/// `load_subscriptions` could not read is left alone, and the answer is false.
bool save_subscriptions(const std::vector<Subscription>& subscriptions);

}  // namespace quorvel
