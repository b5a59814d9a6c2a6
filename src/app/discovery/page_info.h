#pragma once

#include <string>
#include <vector>

#include "app/discovery/discovery_state.h"

namespace quorvel::app {

struct App;

/// What is known of the focused page, brought up to date.
const PageInfo& focused_page_info(App& app);

const std::vector<FeedLink>& page_feeds(App& app);

/// The page's canonical address, if that can safely stand for the one shown.
std::string focused_canonical(App& app);

/// Opens an address as a feed.
void open_page_feed(App& app, const std::string& address);

/// The web address that stands for the focused page's site; empty when it has none.
std::string focused_web_url(App& app);

}  // namespace quorvel::app
