#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/common/service_bar.h"

namespace quorvel {

// Between the web addresses of the services and our own. Each answer is empty where there is none.

/// Our address for a web page of a service that has an adapter.
std::string native_url_for(std::string_view url);

/// The web page that one of our addresses stands for.
std::string web_url_for(std::string_view address);

/// A web address itself, or else `web_url_for`.
std::string page_web_url(std::string_view address);

/// The other of the two: the web page of our address, or our address of a web page.
std::string alternate_view_url(std::string_view address);

/// One level up: from a post to its forum, or from a path to its folder.
std::string up_url(std::string_view address);

/// The bar above a page of a service, with its colour filled in.
std::optional<ServiceBar> service_bar(std::string_view address);

/// The rows of that bar, for a page at our address or on the web.
std::vector<ServiceRow> service_navigation(std::string_view address);

}  // namespace quorvel
