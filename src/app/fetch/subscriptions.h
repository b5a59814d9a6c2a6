#pragma once

#include <string>
#include <string_view>

namespace quorvel::app {

struct App;
struct FetchJob;

/// The address under which a page is subscribed to.
std::string subscription_source_address(std::string_view address);
bool subscribable_source(std::string_view address);

void add_subscription(App& app, std::string address);

// These name a subscription by its exact source address.
void remove_subscription(App& app, const std::string& address);
void mark_subscription_read(App& app, const std::string& address);
void open_subscription(App& app, const std::string& address);
void set_subscription_interval(App& app, const std::string& address, int minutes);

/// Has a subscription checked as soon as possible; all of them for an empty address.
void request_subscription_refresh(App& app, const std::string& address);

/// Starts the checks that are due. Called every frame.
void poll_subscriptions(App& app);

void finish_subscription_fetch(App& app, const FetchJob& job);

}  // namespace quorvel::app
