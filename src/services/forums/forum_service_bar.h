#pragma once

#include <vector>

#include "services/common/service_bar.h"
#include "services/forums/forum_ref.h"

namespace quorvel {

/// The bar above a page of a forum, with its colour filled in.
ServiceBar forum_service_bar(const ForumRef& ref);

namespace forum {

// The rows of each site. Those of Digg are in digg_addresses.h, and X has none.
std::vector<ServiceRow> discourse_service_rows(const ForumRef& ref);
std::vector<ServiceRow> lobsters_service_rows(const ForumRef& ref);
std::vector<ServiceRow> fourchan_service_rows(const ForumRef& ref);
std::vector<ServiceRow> se_service_rows(const ForumRef& ref);
std::vector<ServiceRow> bsky_service_rows(const ForumRef& ref);
std::vector<ServiceRow> flarum_service_rows(const ForumRef& ref);
std::vector<ServiceRow> lesswrong_service_rows(const ForumRef& ref);

}  // namespace forum
}  // namespace quorvel
